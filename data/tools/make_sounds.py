#!/usr/bin/env python3
"""Makes the game's sound clips and its two music loops.

Every clip is synthesised here from sine, square and noise voices with short
envelopes: no recording or outside sample is used. The output is mono 16-bit
PCM WAV at 22050 Hz in data/Sounds/<name>.wav, the folder the client loads its
clips from; the same script gives the same bytes (fixed random seed):

    python3 data/tools/make_sounds.py          # writes data/Sounds/
    python3 data/tools/make_sounds.py --list   # prints the clip names
"""
import math
import os
import random
import struct
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "Sounds")
RATE = 22050


# ---------------------------------------------------------------- voices

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone(freq, seconds, wave="sine", sweep_to=None, attack=0.005, decay=None, vol=1.0):
    """One note; the pitch glides to sweep_to; an exponential decay when given."""
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = freq if sweep_to is None else freq + (sweep_to - freq) * (i / max(n - 1, 1))
        phase += 2 * math.pi * f / RATE
        if wave == "sine":
            s = math.sin(phase)
        elif wave == "square":
            s = 0.6 if math.sin(phase) >= 0 else -0.6
        elif wave == "tri":
            s = 2 / math.pi * math.asin(math.sin(phase))
        else:  # saw
            s = 0.7 * (((phase / (2 * math.pi)) % 1.0) * 2 - 1)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-t * decay) if decay else max(0.0, 1 - i / n) ** 0.5
        out.append(s * env * vol)
    return out


def noise(seconds, decay=20.0, vol=1.0, seed=1, lowpass=0.0):
    rnd = random.Random(seed)
    out, last = [], 0.0
    for i in range(int(seconds * RATE)):
        s = rnd.uniform(-1, 1)
        last = lowpass * last + (1 - lowpass) * s
        out.append(last * math.exp(-i / RATE * decay) * vol)
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def at(seconds, part):
    return silence(seconds) + part


def arpeggio(freqs, step, wave="sine", decay=14.0, vol=0.6):
    return mix(*[at(i * step, tone(f, step * 3, wave, decay=decay, vol=vol)) for i, f in enumerate(freqs)])


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


# ---------------------------------------------------------------- clips

def clips():
    c = {}
    # Menu.
    c["click"] = tone(1200, 0.04, "sine", sweep_to=900, decay=80)
    c["ui_transition_up"] = mix(tone(400, 0.16, "sine", sweep_to=900, decay=12, vol=0.7),
                                noise(0.12, 30, 0.15, 2, 0.8))
    c["ui_transition_down"] = mix(tone(900, 0.16, "sine", sweep_to=400, decay=12, vol=0.7),
                                  noise(0.12, 30, 0.15, 3, 0.8))
    c["ui_transition_sideways"] = noise(0.14, 18, 0.5, 4, 0.9)
    c["ui_shop_purchase"] = arpeggio([note(3), note(7), note(10), note(15)], 0.06, "tri")
    c["collect_reward_card_generic"] = arpeggio([note(0), note(4), note(7), note(12), note(16)], 0.07, "sine")
    c["battle_action_powerup"] = mix(tone(300, 0.25, "square", sweep_to=800, decay=8, vol=0.35),
                                     at(0.1, tone(1000, 0.15, "sine", decay=20, vol=0.4)))
    c["deck_card_upgrade"] = arpeggio([note(-5), note(0), note(4), note(7), note(12)], 0.08, "tri", 8)
    c["collect_gold_count"] = mix(tone(2000, 0.06, "sine", decay=60, vol=0.5), tone(3000, 0.05, "sine", decay=70, vol=0.3))
    c["collect_chest_land"] = mix(tone(90, 0.3, "sine", sweep_to=50, decay=12), noise(0.2, 25, 0.5, 5, 0.7))
    c["collect_card_gold_short"] = arpeggio([note(12), note(19)], 0.05, "sine", 25)
    c["collect_card_gold"] = arpeggio([note(12), note(16), note(19), note(24)], 0.05, "sine", 18)
    c["cannon_fire"] = mix(noise(0.5, 9, 0.9, 6, 0.6), tone(70, 0.4, "sine", sweep_to=40, decay=8))
    c["error"] = seq(tone(180, 0.09, "square", decay=15, vol=0.5), tone(140, 0.14, "square", decay=12, vol=0.5))
    # Battle.
    c["hit_trap"] = mix(tone(600, 0.08, "square", sweep_to=200, decay=30, vol=0.4), noise(0.06, 50, 0.4, 7))
    c["hit_break"] = mix(noise(0.25, 14, 0.7, 8, 0.2), tone(1500, 0.2, "tri", sweep_to=700, decay=18, vol=0.3))
    c["battle_lifelost"] = seq(tone(330, 0.12, "saw", decay=10, vol=0.5), tone(220, 0.25, "saw", decay=8, vol=0.5))
    c["battle_action_summon"] = mix(tone(300, 0.22, "tri", sweep_to=700, decay=9), noise(0.15, 25, 0.2, 9, 0.85))
    c["battle_action_pickup"] = tone(700, 0.05, "sine", sweep_to=1000, decay=50, vol=0.6)
    c["battle_action_merge"] = mix(arpeggio([note(0), note(7), note(12)], 0.05, "tri", 12),
                                   noise(0.1, 30, 0.2, 10, 0.8))
    c["battle_action_herospellready"] = arpeggio([note(7), note(14), note(19)], 0.06, "sine", 10, 0.5)
    c["hero_frankeinstein_spell"] = mix(noise(0.5, 6, 0.5, 11, 0.4), tone(120, 0.5, "saw", sweep_to=480, decay=4, vol=0.4))
    c["monkey_king"] = arpeggio([note(12), note(10), note(15), note(17), note(22)], 0.05, "square", 14, 0.35)
    c["hero_medusa_spell"] = mix(tone(900, 0.5, "sine", sweep_to=300, decay=5, vol=0.5), noise(0.45, 6, 0.3, 12, 0.9))
    for i in range(1, 9):
        c["monster_death_0%d" % i] = mix(tone(260 + 30 * i, 0.14, "square", sweep_to=80 + 10 * i, decay=22, vol=0.35),
                                         noise(0.1, 35, 0.3, 20 + i, 0.5))
    for i in range(1, 4):
        c["hit_freeze_0%d" % i] = mix(tone(2200 + 300 * i, 0.18, "sine", decay=20, vol=0.3),
                                      noise(0.16, 20, 0.3, 30 + i, 0.1))
        c["hit_fireball_0%d" % i] = mix(noise(0.2, 16, 0.6, 40 + i, 0.6), tone(160 + 20 * i, 0.15, "sine", decay=20, vol=0.4))
        c["hit_bite_0%d" % i] = mix(noise(0.07, 45, 0.6, 50 + i, 0.3), tone(300 + 40 * i, 0.06, "square", decay=50, vol=0.25))
        c["hit_physical_0%d" % i] = mix(noise(0.06, 55, 0.6, 60 + i, 0.5), tone(200 + 25 * i, 0.06, "sine", decay=45, vol=0.4))
    c["hit_electric"] = mix(tone(80, 0.15, "saw", decay=18, vol=0.4), noise(0.15, 18, 0.4, 70, 0.0))
    c["hit_snowball"] = noise(0.12, 28, 0.6, 71, 0.9)
    c["boss_sumo_attack"] = mix(tone(60, 0.6, "sine", sweep_to=35, decay=5), noise(0.4, 8, 0.5, 80, 0.8))
    c["boss_rocklauncher_attack"] = seq(noise(0.15, 5, 0.4, 81, 0.3), mix(noise(0.4, 9, 0.9, 82, 0.6),
                                                                           tone(80, 0.4, "sine", sweep_to=40, decay=8)))
    c["boss_magician_attack"] = arpeggio([note(12), note(15), note(11), note(18), note(14)], 0.07, "sine", 9, 0.45)
    c["boss_switchwitch_attack"] = mix(tone(500, 0.45, "square", sweep_to=1400, decay=5, vol=0.25),
                                       tone(505, 0.45, "square", sweep_to=700, decay=5, vol=0.25))
    c["boss_sleepingbeauty_attack"] = arpeggio([note(7), note(4), note(0), note(-5)], 0.14, "sine", 4, 0.45)
    c["tutorial_summon"] = c["battle_action_summon"]
    return c


# ---------------------------------------------------------------- music

def music(chords, bpm, bars, lead, wave):
    """A loop: each bar one chord (pad plus arpeggio), a bass note, a kick on the beats."""
    beat = 60.0 / bpm
    bar = beat * 4
    total = int(bar * bars * RATE)
    out = [0.0] * total

    def add(start, part):
        s = int(start * RATE)
        for i, v in enumerate(part):
            if s + i < total:
                out[s + i] += v

    for b in range(bars):
        root = chords[b % len(chords)]
        t0 = b * bar
        for k in (0, 4, 7):
            add(t0, tone(note(root + k - 12), bar, "tri", attack=0.08, decay=0.8, vol=0.08))
        add(t0, tone(note(root - 24), bar * 0.9, "sine", attack=0.01, decay=1.5, vol=0.22))
        for s in range(8):
            add(t0 + s * beat / 2, tone(note(root + (0, 7, 12, 7, 4, 7, 12, 16)[s]), beat / 2, wave, decay=9, vol=0.07))
        for q in range(4):
            add(t0 + q * beat, tone(110, 0.12, "sine", sweep_to=45, decay=25, vol=0.35 if lead else 0.18))
            if lead and q % 2 == 1:
                add(t0 + q * beat, noise(0.08, 40, 0.12, 90 + q + b))
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak * 0.6 for v in out]


def all_clips():
    c = clips()
    # Calm lobby loop: four chords, slow arpeggio; battle loop: faster, with a snare.
    c["music_lobby"] = music([0, -4, 3, -2], 96, 4, False, "sine")
    c["music_battle"] = music([-3, -3, 0, -5], 132, 4, True, "square")
    return c


# ---------------------------------------------------------------- WAV

def wav_bytes(samples):
    peak = max(1.0, max((abs(s) for s in samples), default=0.0))
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s / peak)) * 32000)) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
    return header + data


def main():
    made = all_clips()
    if "--list" in sys.argv:
        print("\n".join(sorted(made)))
        return 0
    os.makedirs(OUT, exist_ok=True)
    for name in sorted(made):
        with open(os.path.join(OUT, name + ".wav"), "wb") as f:
            f.write(wav_bytes(made[name]))
    print("wrote %d clips to %s" % (len(made), OUT))
    return 0


if __name__ == "__main__":
    sys.exit(main())

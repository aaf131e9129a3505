/*
 * Drives a silent audio output from a hand-set clock, so playback ends by arithmetic rather than
 * real waiting, and checks how clip files are loaded and named.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/silent_output.h"

namespace platform::audio {
namespace {

TEST(SilentOutput, SourcesPlayForTheClipLengthAtTheirPitch) {
  double now = 0;
  SilentAudioOutput out([&] { return now; }, 2.0f);
  auto source = out.CreateSource();
  auto clip = std::make_shared<AudioClip>(AudioClip{"c", 1.0f});
  // At pitch 2 the 1 s clip lasts 0.5 s, so it plays at 0.49 and has ended at exactly 0.5.
  source->SetPitch(2.0f);
  source->PlayOneShot(clip);
  EXPECT_TRUE(source->isPlaying());
  now = 0.49;
  EXPECT_TRUE(source->isPlaying());
  now = 0.5;
  EXPECT_FALSE(source->isPlaying());
  source->SetClip(clip);
  source->SetLoop(true);
  source->Play();
  now = 100;
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  // The one-shot and both Play calls count; Stop does not.
  EXPECT_EQ(out.playCount(), 3);
}

TEST(SilentOutput, MissingClipFileLoadsNothing) {
  SilentAudioOutput out;
  EXPECT_EQ(out.LoadClip("/no/such/clip.wav"), nullptr);
  const auto file = std::filesystem::temp_directory_path() / "silent_output_clip.wav";
  // The temporary stream closes at the end of this statement, so the file exists before LoadClip
  // looks for it.
  std::ofstream(file) << "x";
  auto clip = out.LoadClip(file);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "silent_output_clip");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace platform::audio

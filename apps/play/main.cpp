// A small headless run of the platform on the real clock: a Runtime at 30
// frames a second for two seconds, with behaviours, tweens, invokes, a
// routine and a hand-over from another thread, printing what happens.
#include <fmt/format.h>

#include <thread>

#include "platform/engine/behaviour.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform_tweens.h"

using namespace platform;
using namespace platform::engine;

namespace {

void Say(Runtime& rt, std::string_view what) {
  fmt::print("[frame {:3} t={:5.2f}s] {}\n", rt.time().frameCount(), rt.time().time(), what);
}

// Spins about y and reports its heading every half second.
class Spinner : public Behaviour {
 protected:
  void Start() override {
    Say(runtime(), "spinner starts");
    InvokeRepeating("Report", 0.5f, 0.5f, [this] {
      Say(runtime(), fmt::format("spinner heading {:.0f} degrees", transform().eulerAngles().y));
    });
  }
  void Update() override { transform().Rotate(Vector3::up(), 90.0f * runtime().time().deltaTime()); }
};

// Moves back and forth with a tween and counts its fixed steps.
class Mover : public Behaviour {
 public:
  int fixedSteps = 0;

 protected:
  void Start() override {
    TweenMove(transform(), {5, 0, 0}, 1.0f)
        .SetEase(tween::Ease::InOutQuad)
        .SetLoops(2, tween::LoopType::Yoyo)
        .OnStepComplete([this] {
          Vector3 p = transform().position();
          Say(runtime(), fmt::format("mover leg done at ({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z));
        });
    StartCoroutine(Countdown());
  }
  void FixedUpdate() override { ++fixedSteps; }
  void OnDestroy() override { Say(runtime(), fmt::format("mover destroyed after {} fixed steps", fixedSteps)); }

 private:
  Routine Countdown() {
    for (int i = 3; i > 0; --i) {
      Say(runtime(), fmt::format("routine: {}", i));
      co_await WaitForSeconds{0.4f};
    }
    Say(runtime(), "routine: done");
  }
};

// Holds the demo's own timers.
class Director : public Behaviour {};

}  // namespace

int main() {
  RuntimeOptions options;
  options.clock = ClockKind::Real;
  options.targetFrameRate = 30;
  Runtime rt(options);
  Runtime::Scope scope(rt);

  int scene = rt.scenes().AddScene("demo", [](Runtime& r) {
    r.CreateGameObject("spinner")->AddComponent<Spinner>();
    r.CreateGameObject("mover")->AddComponent<Mover>();
  });
  rt.scenes().LoadScene(scene);

  // A worker thread hands a message to the main thread, as sockets do.
  Dispatcher dispatcher = rt.dispatcher();
  std::thread worker([dispatcher, &rt] { dispatcher.Post([&rt] { Say(rt, "message from a worker thread"); }); });
  worker.join();

  auto* director = rt.CreateGameObject("director")->AddComponent<Director>();
  director->Invoke("Quit", 2.0f, [&rt] {
    Say(rt, "two seconds passed; quitting");
    rt.Quit();
  });
  director->Invoke("Destroy mover", 1.5f, [&rt] {
    if (auto* mover = Object::FindFirstObjectOfType<Mover>()) Object::Destroy(&mover->gameObject());
  });

  rt.Run();
  fmt::print("ran {} frames in {:.2f} s of real time\n", rt.time().frameCount(), rt.time().unscaledTime());
  return 0;
}

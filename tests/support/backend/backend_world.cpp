/*
 * Runs the real HTTP client managers against a local backend inside one stepped runtime. The
 * constructor loads the settings, starts the backend with matching keys, points the settings at
 * its address and only then creates the managers. Runtime and backend read the same nowMs, so a
 * test moves both clocks together. Await, Wait and Stall step the runtime until a condition holds
 * or time runs out.
 */
#include "tests/support/backend/backend_world.h"

#include <chrono>
#include <thread>

#include "core/service.h"
#include "platform/http/web_request.h"
#include "tests/support/source_files.h"

namespace test_support {

backend::http::BackendSettings TestBackendSettings() {
  // Settings that cannot be loaded throw here, which stops a test before any world is built.
  auto s = backend::http::BackendSettings::Load(SourcePath("data/backend/settings.json"));
  if (!s.ok()) throw std::runtime_error(s.error().message);
  auto settings = std::move(s).value();
  settings.environment = core::KZEnvironment::TEST;
  return settings;
}

void RecordingBackendFlow::OpenErrorPopUpWithPredefinedAction(core::ErrorTypes e, core::PredefinedActionTypes a,
                                                              bool loadFromStart, bool clearAll) {
  calls.push_back("Popup " + std::to_string(static_cast<int>(e)) + " " + std::to_string(static_cast<int>(a)) + " " +
                  (loadFromStart ? "true" : "false") + " " + (clearAll ? "true" : "false"));
}

platform::task::Task<bool> RecordingBackendFlow::AuthVersionCheck() {
  calls.push_back("AuthVersionCheck");
  co_return versionCheck;
}

platform::engine::RuntimeOptions BackendWorld::MakeRuntimeOptions(const std::string& folder, std::atomic<int64_t>& now) {
  platform::engine::RuntimeOptions o;
  o.dataPath = folder;
  // The clock holds a reference, so later changes to now are seen at once, and now must outlive
  // the runtime.
  o.epochClock = [&now] { return now.load(); };
  return o;
}

BackendWorld::BackendWorld(BackendWorldOptions options)
    : folder(options.dataFolder.empty() ? TempFolder("backend") : options.dataFolder),
      runtime(MakeRuntimeOptions(folder, nowMs)) {
  auto settings = TestBackendSettings();
  backend::local::LocalBackendOptions b;
  b.databasePath = options.databasePath.empty() ? folder + "/backend.sqlite" : options.databasePath;
  // The keys come from the same environment entry whose endpoints are replaced below, so client
  // and backend agree on them.
  b.phoneKeys = settings.environments[3].phoneKeys;
  b.serverKeys = settings.environments[3].serverKeys;
  b.playerFixture = SourcePath("data/backend/player.json");
  if (options.https) {
    certificate = MakeTestCertificate(folder);
    b.certFile = certificate.certFile;
    b.keyFile = certificate.keyFile;
  }
  backend = std::make_unique<backend::local::LocalBackend>(b);
  backend->SetClock([this] { return nowMs.load(); });
  if (options.https) {
    settings.environments[3].endpoints = {backend->base(), backend->base()};
    // Without trustCertificate, caFile keeps its loaded value, which lets a test try a client that
    // was not given this certificate.
    if (options.trustCertificate) settings.caFile = certificate.certFile;
  } else {
    settings.IsLocalHost = true;
    settings.LOCAL_TEST_ENDPOINT = backend->base();
  }
  // The analytics configuration service is the local backend's stand-in.
  for (auto& env : settings.environments) env.orvaneConfigEndpoint = backend->base() + "/config";
  user = runtime.CreateGameObject("user")->AddComponent<core::User>();
  flow = std::make_shared<RecordingBackendFlow>();
  core::Service<core::BackendFlowHooks>::Provide(runtime, flow);
  http = &backend::http::HTTPManager::Create(runtime, settings);
  auth = std::make_unique<backend::http::AuthAPIManager>(*http);
  gateway = std::make_unique<backend::http::GatewayAPIManager>(*http);
}

BackendWorld::~BackendWorld() {
  // Held requests are released first; otherwise the steps and the worker wait below could run out
  // with transfers still pending.
  backend->ReleaseHeld();
  // Let transfers still running end before the backend goes.
  for (int i = 0; i < 50; ++i) runtime.Step(0.05f);
  platform::http::WaitForWorkers(5.0);
}

void BackendWorld::Await(platform::task::Task<void> task, float dt) {
  // The task is taken by value and stays in this frame, so the captured reference is valid for the
  // whole wait.
  Wait([&] { return task.IsCompleted(); }, dt);
  task.Result();
}

void BackendWorld::Wait(const std::function<bool()>& done, float dt) {
  // The limit is 20 seconds of real time, whatever dt is. A condition that already holds returns
  // without a step.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the backend world did not finish in time");
    // Simulated time stands still while a transfer is active, so a slow machine does not use up
    // timeouts counted in runtime time. Yielding gives other threads a chance to run.
    runtime.Step(platform::http::ActiveTransfers() > 0 ? 0.0f : dt);
    std::this_thread::yield();
  }
}

// Unlike Wait, this passes dt on regardless of active transfers, so simulated time can advance
// while a request is unanswered.
void BackendWorld::Stall(const std::function<bool()>& done, float dt) {
  if (!StepUntil(runtime, done, dt, 20.0)) throw std::runtime_error("the backend world did not finish in time");
}

}  // namespace test_support

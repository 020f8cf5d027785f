// Push messaging with the local provider: set-up, messages from another thread and from the
// inbox file reaching the log on the main thread, failures, and the token never logged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/device/local_push_provider.h"
#include "game/device/main_thread_queue.h"
#include "game/device/push_manager.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Records the thread each received message is handled on.
class RecordingPushManager : public Push_Manager {
 public:
  std::vector<std::thread::id> messageThreads;
  int tokens = 0;
  // Notes the thread, then passes the message on to the base class, whose logging the tests
  // compare.
  void OnMessageReceived(const PushMessage& m) override {
    messageThreads.push_back(std::this_thread::get_id());
    Push_Manager::OnMessageReceived(m);
  }
  // Counts tokens without keeping their text; the token test waits on this count.
  void OnTokenReceived(const std::string& t) override {
    ++tokens;
    Push_Manager::OnTokenReceived(t);
  }
};

std::vector<std::string> Texts(const LogCapture& log) {
  std::vector<std::string> out;
  for (const LogLine& l : log.Lines()) out.push_back(l.text);
  return out;
}

class PushTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while the
    // provider still exists.
    PushProvider::SetCurrent(nullptr);
    fs::remove_all(dir);
  }
  // Overrides the poll interval of whatever settings a test passes, to keep waits short. The
  // provider is made current before the manager is added, and the topic is set before any frame
  // runs.
  void Start(LocalPushSettings settings, std::string topic = "EmberCup") {
    settings.pollSeconds = 0.01;
    queue.AttachTo(engine);
    provider = std::make_unique<LocalPushProvider>(queue, settings);
    PushProvider::SetCurrent(provider.get());
    manager = engine.CreateObject("Push")->AddComponent<RecordingPushManager>();
    manager->topic = std::move(topic);
  }
  // Runs frames until `done` holds (at most 5 s of real time).
  bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end) {
      engine.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  bool Subscribed(LogCapture& log) {
    // The provider's thread takes work in order: a direct message sent after the subscription
    // comes back once the subscription is in.
    if (!RunUntil([&] { return manager->isPushServiceInitialized; })) return false;
    // The probe names no topic, so it does not depend on the subscription it is used to time.
    provider->Deliver(PushMessage{.from = "probe"});
    return RunUntil([&] { return log.Contains("from: probe"); });
  }

  fs::path dir = fs::temp_directory_path() / ("kx_push_" + std::to_string(::getpid()));
  // Members are destroyed in reverse order: the engine, then the provider, then this queue. The
  // provider holds a reference to the queue, so the queue has to be declared before it.
  MainThreadQueue queue;
  std::unique_ptr<LocalPushProvider> provider;
  Engine engine;  // goes first, while the provider it calls still lives
  RecordingPushManager* manager = nullptr;
};

TEST_F(PushTest, MessagesFromAnotherThreadReachTheLogOnTheMainThreadForTheSubscribedTopicOnly) {
  LogCapture log;
  Start({});
  ASSERT_TRUE(RunUntil([&] { return manager->isPushServiceInitialized; }));
  EXPECT_EQ(manager->dependencyStatus, DependencyStatus::Available);
  ASSERT_TRUE(Subscribed(log));
  // Drops the set-up lines and the probe, so the whole log can be compared with an exact list
  // below.
  log.Clear();

  std::thread sender([&] {
    // Sent before the message that the test waits for. Once the later one has been logged, this
    // one has had its turn, so its absence from the log means something.
    provider->Deliver({.topic = "OtherCup", .from = "elsewhere"});
    provider->Deliver({.topic = "EmberCup", .data = {{"score", "21"}, {"team", "Lanterns"}}});
  });
  sender.join();
  // Waits for the last line that the message produces, so the comparison does not see half of it.
  ASSERT_TRUE(RunUntil([&] { return log.Contains("  team: Lanterns"); }));
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"Received a new message", "data:", "  score: 21", "  team: Lanterns"}));
  for (std::thread::id id : manager->messageThreads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_FALSE(log.Contains("elsewhere"));
}

TEST_F(PushTest, InboxFileMessagesAreLoggedPartByPartAndBadLinesSkipped) {
  const fs::path inbox = dir / "push_inbox.jsonl";
  // Written before the provider starts. Its absence at the end shows that reading begins at what
  // the file already held and not at its first line.
  std::ofstream(inbox) << R"({"topic": "EmberCup", "from": "before the start"})"
                       << "\n";  // not delivered
  LogCapture log;
  Start({.inbox = inbox});
  // The subscription must be in before lines are appended, or messages for the topic could be
  // dropped as not subscribed.
  ASSERT_TRUE(Subscribed(log));
  log.Clear();
  {
    // Append mode keeps the earlier line in place, so the new ones come after it as they would
    // from another writer.
    std::ofstream out(inbox, std::ios::app);
    out << R"({"topic": "EmberCup", "notification": {"title": "Final", "body": "You won!", "androidChannelId": "channel_id"},)"
        << R"( "from": "kx", "link": "https://example.com/m", "data": {"k": "v"}})"
        << "\n";
    out << "{not json\n";
    out << R"({"topic": "EmberCup", "colour": "red"})"
        << "\n";
    // The last line doubles as an end marker: once its title is logged, the two bad lines before
    // it have been passed over. Its "from" is empty, and the expected log has no "from:" line for
    // it.
    out << R"({"topic": "EmberCup", "notification": {"title": "T", "body": "B"}, "from": ""})"
        << "\n";
  }
  ASSERT_TRUE(RunUntil([&] { return log.Contains("title: T"); }));
  ASSERT_TRUE(RunUntil([&] { return log.Contains("body: B"); }));
  std::vector<std::string> info;
  for (const LogLine& l : log.Lines())
    if (l.level == LogLevel::Info) info.push_back(l.text);
  EXPECT_EQ(info, (std::vector<std::string>{"Received a new message", "title: Final", "body: You won!",
                                            "android channel_id: channel_id", "from: kx", "link: https://example.com/m",
                                            "data:", "  k: v", "Received a new message", "title: T", "body: B"}));
  EXPECT_TRUE(log.Contains("push inbox: a message was skipped: not a JSON object"));
  EXPECT_TRUE(log.Contains("unknown field 'colour'"));
  EXPECT_FALSE(log.Contains("before the start"));
}

TEST_F(PushTest, FailuresAreLoggedAndNothingRetried) {
  {
    LogCapture log;
    Start({}, "not a topic!");
    ASSERT_TRUE(RunUntil([&] { return log.Contains("SubscribeAsync encounted an error."); }));
    EXPECT_TRUE(log.Contains("Error.InvalidArgument: Invalid topic name: 'not a topic!'"));
    EXPECT_TRUE(manager->isPushServiceInitialized);  // the permission request went ahead
  }
  struct Case {
    const char* what;
    PushTask task;
    std::vector<std::string> lines;
    bool completed;
  } cases[] = {
      {"completed", {}, {}, true},
      {"cancelled", {PushTask::State::Canceled, {}}, {"Op canceled."}, false},
      {"failed",
       {PushTask::State::Faulted, {{"Unknown", "first"}, {std::nullopt, "second"}}},
       {"Op encounted an error.", "Error.Unknown: first", "second"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    EXPECT_EQ(Push_Manager::LogTaskCompletion(c.task, "Op"), c.completed);
    EXPECT_EQ(Texts(log), c.lines);
  }
}

TEST_F(PushTest, UnavailableDependenciesLeavePushOff) {
  LogCapture log;
  Start({.dependencies = DependencyStatus::UnavailableMissing});
  ASSERT_TRUE(RunUntil([&] { return log.Contains("Could not resolve all PushService dependencies: UnavailableMissing"); }));
  EXPECT_EQ(manager->dependencyStatus, DependencyStatus::UnavailableMissing);
  EXPECT_FALSE(manager->isPushServiceInitialized);
  provider->Deliver({.from = "nobody listens"});
  engine.RunFrames(20);
  EXPECT_FALSE(log.Contains("nobody listens"));
}

TEST_F(PushTest, TheRegistrationTokenNeverReachesTheLog) {
  LogCapture log;
  Start({});
  ASSERT_TRUE(RunUntil([&] { return manager->tokens == 1; }));
  manager->GetToken();
  std::string token;
  provider->GetToken([&](const PushTask&, const std::string& t) { token = t; });
  ASSERT_TRUE(RunUntil([&] { return !token.empty(); }));
  manager->DeleteToken();
  manager->UnsubscribeToTopic("");
  engine.RunFrames(20);
  EXPECT_EQ(token.size(), 32u);
  for (const LogLine& l : log.Lines()) EXPECT_EQ(l.text.find(token), std::string::npos) << l.text;
}

TEST(PushInbox, LinesParseIntoMessagesOrClearErrors) {
  struct Case {
    const char* line;
    const char* error;  // null: parses
  } cases[] = {
      {R"({})", nullptr},
      {R"({"topic": "EmberCup", "notification": {"title": "a"}, "data": {"x": "1"}})", nullptr},
      {R"([1, 2])", "not a JSON object"},
      {R"({"from": 5})", "'from' must be text"},
      {R"({"data": {"n": 1}})", "data 'n' must be text"},
      {R"({"notification": "hi"})", "'notification' must be an object"},
      {R"({"notification": {"subtitle": "x"}})", "unknown field 'subtitle'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    const auto m = LocalPushProvider::ParseMessage(c.line, &error);
    EXPECT_EQ(m.has_value(), c.error == nullptr);
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
}  // namespace kx

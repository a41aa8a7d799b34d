// The log bus: delivery order, registration rules, the responsible hook and typed logger tags.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "framework/logging/LogManager.h"
#include "framework/logging/internal/Logger.h"

namespace {

using lumo::LogLevel;
using lumo::LogManager;

// Checks how the log bus hands a message to its handlers and how typed loggers feed it. A message
// passes through the manager's LogResponsible hook once and then goes to the handlers in
// registration order, until one of them throws. RecordingHandler stands in for a real handler: it
// stores what it received and can write its calls to a journal shared with others. The fixture
// resets the process-wide manager around a test, because the typed loggers and the tests use the
// same instance.
struct Received {
    std::string Tag;
    LogLevel Level;
    std::string Message;
    bool operator==(const Received&) const = default;
};

// Keeps two records: Messages holds the content this handler received, and the journal holds the
// order of calls across several handlers. The journal is optional and not owned, so it has to
// outlive the last call made to the handler, Uninit included.
class RecordingHandler : public lumo::ILogHandler {
public:
    explicit RecordingHandler(std::vector<std::string>* journal = nullptr, std::string name = "")
        : _journal(journal), _name(std::move(name)) {}
    void Init() override {
        ++Inits;
        if (_journal) _journal->push_back(_name + ".Init");
    }
    void Uninit() override {
        ++Uninits;
        if (_journal) _journal->push_back(_name + ".Uninit");
    }
    void Log(const std::string& tag, LogLevel level, const std::string& message) override {
        Messages.push_back({tag, level, message});
        if (_journal) _journal->push_back(_name + ".Log");
    }
    int Inits = 0;
    int Uninits = 0;
    std::vector<Received> Messages;

private:
    std::vector<std::string>* _journal;
    std::string _name;
};

// Adds nothing to its base; it exists to give the lookup by type a derived class to find.
class OtherHandler : public RecordingHandler {};

class LogManagerTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps handlers from leaking in from tests that ran earlier and out
    // to those that follow.
    void SetUp() override { LogManager::ResetInstance(); }
    void TearDown() override { LogManager::ResetInstance(); }
};

TEST_F(LogManagerTest, HelloLogBus) {
    auto handler = std::make_shared<RecordingHandler>();
    LogManager::Instance().RegisterLogHandler(handler);
    LogManager::Instance().Log("Net", LogLevel::Info, "connected");
    ASSERT_EQ(handler->Messages.size(), 1u);
    EXPECT_EQ(handler->Messages[0], (Received{"Net", LogLevel::Info, "connected"}));
}

// With no handler registered a message is dropped quietly, even at Error level.
TEST_F(LogManagerTest, NoHandlerMeansNothingHappens) {
    EXPECT_NO_THROW(LogManager::Instance().Log("Net", LogLevel::Error, "lost"));
}

TEST_F(LogManagerTest, EveryLevelReachesEveryHandlerInRegistrationOrder) {
    std::vector<std::string> journal;
    auto a = std::make_shared<RecordingHandler>(&journal, "a");
    auto b = std::make_shared<RecordingHandler>(&journal, "b");
    auto& manager = LogManager::Instance();
    manager.RegisterLogHandler(a);
    manager.RegisterLogHandler(b);
    manager.Log("T", LogLevel::Undefined, "u");
    manager.Log("T", LogLevel::Debug, "d");
    // Both Init calls come at registration, before a message is sent. Undefined and Debug are
    // delivered like other levels, so the manager applies no threshold of its own here.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Init", "b.Init", "a.Log", "b.Log", "a.Log", "b.Log"}));
    // Shutting down follows registration order too, a before b. It also has to happen inside the
    // test: the handlers write to the local journal, which no longer exists when TearDown resets
    // the manager.
    manager.UregisterAll();
    EXPECT_EQ(journal.back(), "b.Uninit");
    EXPECT_EQ(journal[journal.size() - 2], "a.Uninit");
    EXPECT_TRUE(manager.Handlers().empty());
}

TEST_F(LogManagerTest, RegisteringTwiceInitialisesOnceAndDeliversOnce) {
    auto handler = std::make_shared<RecordingHandler>();
    auto& manager = LogManager::Instance();
    manager.RegisterLogHandler(handler);
    // The second registration of the same object is ignored without an error: Inits stays at 1 and
    // the message arrives once.
    manager.RegisterLogHandler(handler);
    manager.Log("T", LogLevel::Info, "once");
    EXPECT_EQ(handler->Inits, 1);
    EXPECT_EQ(handler->Messages.size(), 1u);
    manager.UnregisterLogHandler(handler);
    // Removing a handler that is no longer registered does nothing, so Uninit is not called a
    // second time.
    manager.UnregisterLogHandler(handler);
    EXPECT_EQ(handler->Uninits, 1);
    manager.Log("T", LogLevel::Info, "gone");
    EXPECT_EQ(handler->Messages.size(), 1u);
}

// The hook runs once for a message, not once for a handler, so Calls is 1 with two handlers and
// both receive the same result. It may change the tag, the level and the text: "Net", Debug, "hi"
// becomes "HookedNet", Info, "hi!".
TEST_F(LogManagerTest, ResponsibleHookReshapesWhatHandlersReceive) {
    struct Retag : lumo::ILogResponsible {
        int Calls = 0;
        lumo::Log Log(const std::string& tag, LogLevel level, const std::string& message) override {
            ++Calls;
            return {"Hooked" + tag, level == LogLevel::Debug ? LogLevel::Info : level, message + "!"};
        }
    };
    auto hook = std::make_shared<Retag>();
    auto a = std::make_shared<RecordingHandler>();
    auto b = std::make_shared<RecordingHandler>();
    auto& manager = LogManager::Instance();
    manager.RegisterLogHandler(a);
    manager.RegisterLogHandler(b);
    manager.LogResponsible = hook;
    manager.Log("Net", LogLevel::Debug, "hi");
    EXPECT_EQ(hook->Calls, 1);
    EXPECT_EQ(a->Messages.at(0), (Received{"HookedNet", LogLevel::Info, "hi!"}));
    EXPECT_EQ(b->Messages.at(0), a->Messages.at(0));

    // The default hook passes messages through unchanged, so installing it is the way to undo a
    // custom one.
    manager.LogResponsible = std::make_shared<lumo::DefaultLogResponsible>();
    manager.Log("Net", LogLevel::Debug, "plain");
    EXPECT_EQ(a->Messages.at(1), (Received{"Net", LogLevel::Debug, "plain"}));
}

// An exception from a handler is not swallowed: it leaves Log at once, and handlers registered
// later miss that message.
TEST_F(LogManagerTest, HandlerErrorStopsDeliveryAndReachesCaller) {
    struct Throwing : RecordingHandler {
        void Log(const std::string&, LogLevel, const std::string&) override {
            throw engine::InvalidOperationException("disk full");
        }
    };
    auto bad = std::make_shared<Throwing>();
    auto after = std::make_shared<RecordingHandler>();
    auto& manager = LogManager::Instance();
    manager.RegisterLogHandler(bad);
    manager.RegisterLogHandler(after);
    EXPECT_THROW(manager.Log("T", LogLevel::Info, "x"), engine::InvalidOperationException);
    EXPECT_TRUE(after->Messages.empty());
    // The manager stays usable once the faulty handler is gone.
    manager.UnregisterLogHandler(bad);
    manager.Log("T", LogLevel::Info, "y");
    EXPECT_EQ(after->Messages.size(), 1u);
}

// The refusal is thrown by the nested RegisterLogHandler call, passes through the handler and
// comes out of the outer Log. A change at this point would alter the handler list while it is
// being walked.
TEST_F(LogManagerTest, ChangingHandlersFromInsideLogIsRefusedWithASentence) {
    struct Registering : RecordingHandler {
        void Log(const std::string&, LogLevel, const std::string&) override {
            LogManager::Instance().RegisterLogHandler(std::make_shared<RecordingHandler>());
        }
    };
    auto& manager = LogManager::Instance();
    manager.RegisterLogHandler(std::make_shared<Registering>());
    try {
        manager.Log("T", LogLevel::Info, "x");
        FAIL() << "expected a refusal";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_NE(std::string(e.what()).find("from inside Log"), std::string::npos);
    }
    // The refused handler was not added; the one that tried to add it is still registered.
    EXPECT_EQ(manager.Handlers().size(), 1u);
}

TEST_F(LogManagerTest, HandlersAreFoundByType) {
    auto& manager = LogManager::Instance();
    auto first = std::make_shared<OtherHandler>();
    manager.RegisterLogHandler(std::make_shared<RecordingHandler>());
    manager.RegisterLogHandler(first);
    manager.RegisterLogHandler(std::make_shared<OtherHandler>());
    // With two handlers of the type, the one registered first is returned.
    EXPECT_EQ(manager.GetHandler<OtherHandler>(), first);
    EXPECT_EQ(manager.GetHandlerCount<OtherHandler>(), 2u);
    // Derived types count as their base, so the one RecordingHandler and the two OtherHandler
    // objects make 3.
    EXPECT_EQ(manager.GetHandlerCount<RecordingHandler>(), 3u);
    manager.UregisterAll();
    // A type that is not found gives a null pointer, not an exception, so callers have to check
    // the result. Registering null, by contrast, throws.
    EXPECT_EQ(manager.GetHandler<OtherHandler>(), nullptr);
    EXPECT_THROW(manager.RegisterLogHandler(nullptr), engine::ArgumentNullException);
}

TEST_F(LogManagerTest, ResetInstanceShutsDownTheOldHandlers) {
    // The test holds its own reference, so the handler can still be inspected after the manager
    // has let go of it.
    auto handler = std::make_shared<RecordingHandler>();
    LogManager::Instance().RegisterLogHandler(handler);
    LogManager::ResetInstance();
    EXPECT_EQ(handler->Uninits, 1);
    EXPECT_TRUE(LogManager::Instance().Handlers().empty());
}

}  // namespace

// Typed loggers live outside the anonymous namespace so their names demangle plainly.
class AudioLogger : public lumo::EngineCoreLogger<AudioLogger> {};
// The class passes itself as the template argument, which is how the base can derive a tag from
// the name of the class that inherits from it.
class NetLogger : public lumo::Logger<NetLogger> {};
class CustomLogger : public lumo::Logger<CustomLogger> {
protected:
    // Overriding this replaces the tag that would come from the class name, which would be
    // "Custom".
    std::string GenerateTag() const override { return "Mine"; }
};
namespace game::sub {
class PhysicsLogger : public lumo::Logger<PhysicsLogger> {};
}  // namespace game::sub

namespace {

// The tag is the class name without its namespace and without the ending "Logger":
// game::sub::PhysicsLogger gives "Physics". Loggers built on EngineCoreLogger get "EngineCore" in
// front, so AudioLogger gives "EngineCoreAudio".
TEST_F(LogManagerTest, LoggerTagsComeFromTheClassName) {
    EXPECT_EQ(lumo::EngineLogger::Tag(), "Engine");
    EXPECT_EQ(NetLogger::Tag(), "Net");
    EXPECT_EQ(AudioLogger::Tag(), "EngineCoreAudio");
    EXPECT_EQ(CustomLogger::Tag(), "Mine");
    EXPECT_EQ(game::sub::PhysicsLogger::Tag(), "Physics");
    EXPECT_EQ(&NetLogger::Instance(), &NetLogger::Instance());
}

TEST_F(LogManagerTest, LoggerShortcutsMapToLevelsAndFormatFirst) {
    auto handler = std::make_shared<RecordingHandler>();
    LogManager::Instance().RegisterLogHandler(handler);
    NetLogger::LogDebug("d");
    NetLogger::LogInfo("i");
    NetLogger::LogWarning("w");
    NetLogger::LogError("e");
    NetLogger::LogException("x");
    NetLogger::Log(LogLevel::Undefined, "u");
    // Placeholders are numbered from 0 and may repeat or appear out of order; the arguments may be
    // of mixed types.
    NetLogger::LogInfoFormat("{0} of {1}, {0} again", 3, "five");
    NetLogger::LogErrorFormat("code {0}", 404);
    NetLogger::LogFormat(LogLevel::Warning, "{1}{0}", 'a', 2.5);
    std::vector<Received> expected = {
        {"Net", LogLevel::Debug, "d"},
        {"Net", LogLevel::Info, "i"},
        {"Net", LogLevel::Warning, "w"},
        {"Net", LogLevel::Error, "e"},
        {"Net", LogLevel::Exception, "x"},
        {"Net", LogLevel::Undefined, "u"},
        {"Net", LogLevel::Info, "3 of five, 3 again"},
        {"Net", LogLevel::Error, "code 404"},
        {"Net", LogLevel::Warning, "2.5a"},
    };
    EXPECT_EQ(handler->Messages, expected);
    // One argument fills {0} alone, so {1} has no value. The error reaches the code that logs,
    // which means a wrong format string can throw at the place of the call.
    EXPECT_THROW(NetLogger::LogInfoFormat("{1}", 1), engine::FormatException);
}

}  // namespace

// The three handlers: file rotation in a temporary folder, the memory budget, the console bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "framework/logging/FileLogHandler.h"
#include "framework/logging/LogManager.h"
#include "framework/logging/internal/EngineLogHandler.h"
#include "framework/logging/internal/Logger.h"
#include "framework/logging/internal/MemoryLogHandler.h"
#include "support/TempDir.h"

namespace {

using lumo::LogLevel;
using lumo::LogManager;

// Exercises three log handlers: one that rotates files on disk, one that keeps recent records
// within a byte budget, and one that joins the log bus to the engine console. HandlerTest installs
// a manual clock and a fresh LogManager before a test and undoes both afterwards, so formatted
// lines can be compared exactly. Handlers are driven through the manager, which initialises them
// on registration, or directly, where the file handler needs Init before Log. EngineBridgeTest
// adds its own console and records its entries, so an echo between bus and console shows up as one
// entry too many.
std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps the line endings as they were written, so the size and content checks hold
    // on platforms that translate them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A missing file and an empty one both give an empty string here, because nothing is inserted
    // into the stream.
    text << in.rdbuf();
    return text.str();
}

// Every test runs on a manual clock, so every line carries the same known time.
class HandlerTest : public ::testing::Test {
protected:
    // The manager is a process-wide instance, so it is reset first: handlers left by an earlier
    // test would otherwise receive this test's messages.
    void SetUp() override {
        LogManager::ResetInstance();
        _previous = engine::Clock::SetCurrent(&Clock);
    }
    // The handlers are shut down while the manual clock is still current. The previous clock must
    // be put back before the fixture dies, since Clock is a member and the engine would keep a
    // pointer to a destroyed object.
    void TearDown() override {
        LogManager::ResetInstance();
        engine::Clock::SetCurrent(_previous);
    }
    engine::ManualClock Clock{engine::DateTime(2026, 1, 1, 12, 0, 0, 0, engine::DateTimeKind::Utc)};

private:
    engine::Clock* _previous = nullptr;
};

// "[2026-01-01 12:00:00] [T] [Info] " is 33 bytes; the message fills the rest of a 60-byte line.
std::string Message60(char fill) { return std::string(60 - 33 - 1, fill); }

// With a limit of 100 bytes and two files, the first 60-byte line stays below the limit and the
// second takes the file to 120. The handler switches after writing the line that crosses the
// limit, so lines are not split and a file may end up larger than its limit.
TEST_F(HandlerTest, FileHandlerRotatesByUtf8Bytes) {
    bextest::TempDir dir;
    // The arguments are folder, base name, header, size limit in bytes and number of files; the
    // names come out as game_0.log and game_1.log.
    lumo::FileLogHandler::Settings settings(dir.Path().string(), "game", "HEAD", 100, 2);
    auto files = std::make_shared<lumo::FileLogHandler>(settings);
    LogManager::Instance().RegisterLogHandler(files);
    auto line = [](char c) { return "[2026-01-01 12:00:00] [T] [Info] " + Message60(c) + "\n"; };
    ASSERT_EQ(line('a').size(), 60u);

    LogManager::Instance().Log("T", LogLevel::Info, Message60('a'));
    LogManager::Instance().Log("T", LogLevel::Info, Message60('b'));  // 120 bytes: switch to file 1
    EXPECT_EQ(files->CurrentFileIndex(), 1);
    LogManager::Instance().Log("T", LogLevel::Info, Message60('c'));
    EXPECT_EQ(ReadFile(dir / "game_0.log"), "HEAD\n\n" + line('a') + line('b'));
    EXPECT_EQ(ReadFile(dir / "game_1.log"), "HEAD\n\n" + line('c'));

    // Two more lines fill file 1; the rotation wraps and file 0 starts afresh.
    LogManager::Instance().Log("T", LogLevel::Info, Message60('d'));
    EXPECT_EQ(files->CurrentFileIndex(), 0);
    // File 0 now holds the header alone: wrapping round truncates the old file at once, before the
    // next message arrives, so lines a and b are lost by design of the rotation.
    EXPECT_EQ(ReadFile(dir / "game_0.log"), "HEAD\n\n");
    EXPECT_EQ(files->GetLogFiles(),
              (std::vector<std::string>{(dir / "game_0.log").string(), (dir / "game_1.log").string()}));

    // A two-byte character counts two bytes: 33 + 26 + 1 = 60 bytes from 59 characters.
    lumo::FileLogHandler small(lumo::FileLogHandler::Settings(dir.Path().string(), "utf", "", 59, 3));
    // This handler is not registered with the manager, so nobody else calls Init for it.
    small.Init();
    // The message is 24 + 2 = 26 bytes but 25 characters. Counting characters would give 59, which
    // does not exceed the limit of 59; counting bytes gives 60 and moves on to file 1.
    small.Log("T", LogLevel::Info, std::string(24, 'x') + "\xC3\xA9");
    EXPECT_EQ(small.CurrentFileIndex(), 1);
}

// Walks one handler through its life: Log before Init throws, Init opens file 0, Uninit sets the
// index back to -1, and a second Init starts again at file 0.
TEST_F(HandlerTest, FileHandlerRestartsWithFileZeroAndRefusesUseBeforeInit) {
    bextest::TempDir dir;
    lumo::FileLogHandler files(lumo::FileLogHandler::Settings((dir / "logs").string(), "g", "H", 1000, 2));
    try {
        files.Log("T", LogLevel::Info, "early");
        FAIL();
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Uninited logHandler used. Call Init() before log anything");
    }
    files.Init();  // creates the missing folder
    files.Log("T", LogLevel::Info, "old");
    files.Uninit();
    EXPECT_EQ(files.CurrentFileIndex(), -1);
    EXPECT_NE(ReadFile(dir / "logs" / "g_0.log").find("old"), std::string::npos);
    files.Init();
    EXPECT_EQ(files.CurrentFileIndex(), 0);
    // The second Init truncates the file, so the line "old" from the first run is gone and the
    // header is written anew.
    EXPECT_EQ(ReadFile(dir / "logs" / "g_0.log"), "H\n\n");

    // A file count of zero is refused when the settings are built, before a handler exists.
    // Without the last argument the count is 2, as the text below shows.
    EXPECT_THROW(lumo::FileLogHandler::Settings("d", "g", "h", 10, 0), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(lumo::FileLogHandler::Settings("d", "g", "h", 10).ToString(),
              "FilePath: d; FileName: g; Header: h; MaxFileSize: 10; MaxFilesCount: 2");
}

TEST_F(HandlerTest, FileHandlerReportsAnUnwritableFolder) {
    bextest::TempDir dir;
    // The temporary stream is destroyed at the end of this statement, so the file is closed and on
    // disk before Init tries to use its path as a folder.
    std::ofstream(dir / "blocker") << "a file where the folder should be";
    lumo::FileLogHandler files(lumo::FileLogHandler::Settings((dir / "blocker").string(), "g", "H", 1000));
    EXPECT_THROW(files.Init(), engine::IOException);
    // A failed Init leaves the index at -1, the same value as after Uninit.
    EXPECT_EQ(files.CurrentFileIndex(), -1);
}

// Three records of 42 bytes would need 126 of the 100 bytes allowed, so the oldest is dropped and
// 2 * 42 = 84 remain. The event still reports all three, since it announces arrivals and not what
// is kept.
TEST_F(HandlerTest, MemoryHandlerKeepsTheNewestWithinItsBudget) {
    lumo::MemoryLogHandler memory(100);
    EXPECT_EQ(memory.GetFullLogTxt(), "");
    std::vector<std::string> announced;
    auto id = memory.OnLogReceived().Subscribe([&](const lumo::LogRecord& r) { announced.push_back(r.Message); });
    for (const char* message : {"0123456789", "abcdefghij", "ABCDEFGHIJ"})
        memory.Log("Net", LogLevel::Info, message);  // 42 bytes each
    ASSERT_EQ(memory.LogRecords().size(), 2u);
    EXPECT_EQ(memory.LogRecords().front().Message, "abcdefghij");
    EXPECT_EQ(memory.CurrentSize(), 84);
    EXPECT_EQ(announced, (std::vector<std::string>{"0123456789", "abcdefghij", "ABCDEFGHIJ"}));
    EXPECT_EQ(memory.GetFullLogTxt(),
              "[2026-01-01 12:00:00] [Net] [Info] abcdefghij\n\n[2026-01-01 12:00:00] [Net] [Info] ABCDEFGHIJ\n\n");
    std::string text = memory.GetFullLogTxt();
    // The byte form has to be the same text as GetFullLogTxt, byte for byte.
    EXPECT_EQ(memory.GetFullLog(), std::vector<std::uint8_t>(text.begin(), text.end()));

    // A record bigger than the whole budget empties the store.
    memory.OnLogReceived().Unsubscribe(id);
    // The two older records go as well, and the size returns to 0 instead of keeping a remainder.
    // The announced list stays at three because the listener was removed just before.
    memory.Log("Net", LogLevel::Info, std::string(60, 'z'));
    EXPECT_TRUE(memory.LogRecords().empty());
    EXPECT_EQ(memory.CurrentSize(), 0);
    EXPECT_EQ(announced.size(), 3u);
}

// The console is a member, so it outlives TearDown, where the manager releases the bridge that is
// attached to it.
class EngineBridgeTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        Console.SetStderrEnabled(false);
        // This listener is attached before a test registers the bridge, so ConsoleEntries records
        // what the test writes and also what the bridge writes.
        Console.LogMessageReceived.Subscribe(
            [this](const std::string& m, const std::string&, engine::LogType t) { ConsoleEntries.emplace_back(m, t); });
    }
    engine::Console Console;
    std::vector<std::pair<std::string, engine::LogType>> ConsoleEntries;
};

TEST_F(EngineBridgeTest, ConsoleEntriesReachTheBusOnceAndAreNotWrittenBack) {
    auto bridge = std::make_shared<lumo::EngineLogHandler>(LogLevel::Debug, Console);
    auto memory = std::make_shared<lumo::MemoryLogHandler>();
    LogManager::Instance().RegisterLogHandler(bridge);
    LogManager::Instance().RegisterLogHandler(memory);

    // The bridge turns the entry into a bus message tagged "Engine", with the trace joined to the
    // text by a line break.
    Console.Write(engine::LogType::Warning, "low fuel", "at Tank.Update");
    ASSERT_EQ(memory->LogRecords().size(), 1u);
    const auto& record = memory->LogRecords().back();
    EXPECT_EQ(record.Tag, "Engine");
    EXPECT_EQ(record.Level, LogLevel::Warning);
    EXPECT_EQ(record.Message, "low fuel\nat Tank.Update");
    EXPECT_EQ(ConsoleEntries.size(), 1u);  // the console's own entry only: no echo

    // A kind outside the enumeration is still delivered: it becomes Undefined, and here the
    // message arrives without its trace.
    Console.Write(static_cast<engine::LogType>(42), "odd kind", "trace");
    EXPECT_EQ(memory->LogRecords().back().Level, LogLevel::Undefined);
    EXPECT_EQ(memory->LogRecords().back().Message, "odd kind");
    EXPECT_EQ(ConsoleEntries.size(), 2u);
}

TEST_F(EngineBridgeTest, BusMessagesGoToTheConsoleWithoutComingBack) {
    auto bridge = std::make_shared<lumo::EngineLogHandler>(LogLevel::Debug, Console);
    auto memory = std::make_shared<lumo::MemoryLogHandler>();
    LogManager::Instance().RegisterLogHandler(bridge);
    LogManager::Instance().RegisterLogHandler(memory);

    // An Exception level is written to the console as an Error entry, although LevelToType, tested
    // further down, maps it to LogType::Exception.
    const std::pair<LogLevel, engine::LogType> cases[] = {
        {LogLevel::Undefined, engine::LogType::Log}, {LogLevel::Debug, engine::LogType::Log},
        {LogLevel::Info, engine::LogType::Log},      {LogLevel::Warning, engine::LogType::Warning},
        {LogLevel::Error, engine::LogType::Error},   {LogLevel::Exception, engine::LogType::Error},
    };
    for (const auto& [level, type] : cases) {
        LogManager::Instance().Log("Net", level, "m");
        ASSERT_FALSE(ConsoleEntries.empty());
        EXPECT_EQ(ConsoleEntries.back(), std::make_pair("[" + lumo::LogLevelName(level) + "] [Net]: m", type));
    }
    EXPECT_EQ(ConsoleEntries.size(), 6u);
    EXPECT_EQ(memory->LogRecords().size(), 6u);  // nothing came back from the console as "Engine"

    // The bridge keeps listening after its own writes, and stops when unregistered.
    Console.Log("after");
    EXPECT_EQ(memory->LogRecords().back().Tag, "Engine");
    LogManager::Instance().UnregisterLogHandler(bridge);
    Console.Log("unheard");
    // Searching backwards from position 0 is a starts-with test, so a trace after the message does
    // not matter. The last record is still "after", which proves that "unheard" did not reach the
    // bus.
    EXPECT_EQ(memory->LogRecords().back().Message.rfind("after", 0), 0u);
}

// The hook changes "hello" to "<hello>" between the bridge's send and its own receipt of the
// message, so comparing the texts would not be enough to recognise the echo.
TEST_F(EngineBridgeTest, ReshapedConsoleEntriesAreNotEchoedEither) {
    struct Upper : lumo::ILogResponsible {
        lumo::Log Log(const std::string& tag, LogLevel level, const std::string& message) override {
            return {tag, level, "<" + message + ">"};
        }
    };
    LogManager::Instance().RegisterLogHandler(std::make_shared<lumo::EngineLogHandler>(LogLevel::Error, Console));
    LogManager::Instance().LogResponsible = std::make_shared<Upper>();
    Console.Log("hello");
    EXPECT_EQ(ConsoleEntries.size(), 1u);
    // The memory of the last entry is cleared once it has passed, so an equal bus message is written.
    LogManager::Instance().Log("Net", LogLevel::Info, "hello");
    EXPECT_EQ(ConsoleEntries.size(), 2u);
    EXPECT_EQ(ConsoleEntries.back().first, "[Info] [Net]: <hello>");
}

// The two mappings are not inverses: Info becomes Log, and Log comes back as Debug. Assert has no
// level of its own and is folded into Error.
TEST(EngineLogHandlerTest, LevelMapping) {
    using lumo::EngineLogHandler;
    EXPECT_EQ(EngineLogHandler::TypeToLevel(engine::LogType::Error), LogLevel::Error);
    EXPECT_EQ(EngineLogHandler::TypeToLevel(engine::LogType::Assert), LogLevel::Error);
    EXPECT_EQ(EngineLogHandler::TypeToLevel(engine::LogType::Warning), LogLevel::Warning);
    EXPECT_EQ(EngineLogHandler::TypeToLevel(engine::LogType::Log), LogLevel::Debug);
    EXPECT_EQ(EngineLogHandler::TypeToLevel(engine::LogType::Exception), LogLevel::Exception);
    EXPECT_EQ(EngineLogHandler::LevelToType(LogLevel::Exception), engine::LogType::Exception);
    EXPECT_EQ(EngineLogHandler::LevelToType(LogLevel::Info), engine::LogType::Log);
    EXPECT_EQ(EngineLogHandler::LevelToType(LogLevel::Undefined), engine::LogType::Log);
}

}  // namespace

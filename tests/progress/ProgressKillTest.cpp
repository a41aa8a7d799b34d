// A process playing the real models (purchases, chests, gifts, coins) is killed at random instants.
// After each kill the store opens and passes its integrity check, and holds exactly the state of a
// whole number of actions: no action is ever half done. BEX_KILL_TEST_KILLS sets the number of
// kills (default 60; the long run uses 500 or more).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <thread>

#include "ProgressFixture.h"
#include "progress/KillScript.h"

extern char** environ;

namespace {

// Every state the script passes through, computed by playing it on an in-memory store.
class ScriptStates {
public:
    explicit ScriptStates(bexmoor::RemoteConfigsService& configs, engine::ManualClock& clock,
                          const std::filesystem::path& nowhere)
        : _clock(clock), _store(nowhere, MemoryOnly()) {
        _players = std::make_unique<bexmoor::PlayerModelService>();
        _players->Init(configs, _store);
        _states.push_back(killtest::ProgressState(_store));
    }
    // The state after `done` actions.
    const std::string& After(int done) {
        while (static_cast<int>(_states.size()) <= done) {
            killtest::RunAction(*_players, _clock, static_cast<int>(_states.size()) - 1);
            _states.push_back(killtest::ProgressState(_store));
        }
        return _states[static_cast<std::size_t>(done)];
    }

private:
    static engine::PreferenceStore::Options MemoryOnly() {
        engine::PreferenceStore::Options o;
        o.InMemory = true;
        o.InMemoryReason = "the kill test's reference";
        return o;
    }
    engine::ManualClock& _clock;
    engine::PreferenceStore _store;
    std::unique_ptr<bexmoor::PlayerModelService> _players;
    std::vector<std::string> _states;
};

struct Child {
    pid_t Pid = -1;
    int Out = -1;
};

Child Spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Reads one report; false at the end of the pipe.
bool ReadReport(int fd, int (&record)[2]) {
    std::size_t got = 0;
    while (got < sizeof record) {
        ssize_t n = read(fd, reinterpret_cast<char*>(record) + got, sizeof record - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

class ProgressKillTest : public progresstest::ProgressTest {};

TEST_F(ProgressKillTest, AKillAtAnyInstantLeavesEveryActionWholeOrAbsent) {
    const char* env = std::getenv("BEX_KILL_TEST_KILLS");
    const int kills = env ? std::max(1, std::atoi(env)) : 60;
    auto& configs = MakeConfigs();
    ScriptStates states(configs, World.Clock(), Data / "reference.sqlite");
    std::mt19937 random(20260301);
    const std::filesystem::path data = Data / "game";

    int done = 0, midAction = 0, midMultiModel = 0, torn = 0, lastBegun = -1;
    for (int kill = 0; kill < kills; ++kill) {
        Child child = Spawn({BEX_KILL_DRIVER, "progress", data.string(), std::to_string(done)});
        ASSERT_GT(child.Pid, 0);
        int record[2];
        ASSERT_TRUE(ReadReport(child.Out, record) && record[0] == -1) << "the driver did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        ::kill(child.Pid, SIGKILL);
        int status = 0;
        waitpid(child.Pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the driver ended on its own";
        int finished = done;
        bool inside = false;
        while (ReadReport(child.Out, record)) {
            inside = record[1] == 0;
            if (record[1] == 1) finished = record[0] + 1;
            lastBegun = record[0];
        }
        close(child.Out);
        midAction += inside;
        midMultiModel += inside && lastBegun % 5 != 0;  // every action but plain coins spans models

        engine::PreferenceStore store(data / engine::PlatformServices::PrefsFileName);
        ASSERT_EQ(store.OpenProblem(), engine::PreferenceStore::Problem::None) << "kill " << kill;
        std::string state = killtest::ProgressState(store);
        // The store holds the actions reported finished, and perhaps the one begun after them.
        if (state == states.After(finished)) {
            done = finished;
        } else if (inside && state == states.After(finished + 1)) {
            done = finished + 1;
        } else {
            ++torn;
            ADD_FAILURE() << "kill " << kill << " during action " << lastBegun << " left a torn state:\n"
                          << state << "\nexpected after " << finished << " actions:\n"
                          << states.After(finished);
            break;
        }
    }
    std::printf("[ kill test ] %d kills, %d mid-action (%d in a multi-model action), %d torn, %d actions played\n",
                kills, midAction, midMultiModel, torn, done);
    RecordProperty("kills", kills);
    RecordProperty("mid_action_kills", midAction);
    RecordProperty("torn", torn);
    EXPECT_EQ(torn, 0);
    EXPECT_GT(midAction, 0) << "no kill fell inside an action: the test proves nothing";
}

}  // namespace

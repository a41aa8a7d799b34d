/*
 * Finds an installed PostgreSQL, sets up a server in a new temporary folder, starts it there and
 * makes numbered databases in it on request. Launch creates the object and Start fills _bin, _dir
 * and _runAs as it goes; the destructor reads the same fields to see how far Start came, so it
 * also tidies up after a start that failed half way. When Start gives up, the caller gets null and
 * the reason in `why`, which for the shared server is the string WhyMissing returns.
 */
#include "liveops/PostgresServer.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "liveops/ChildProcess.h"

namespace liveopstest {

namespace {

// First built while Shared's own static is being initialised, so it is destroyed after the server
// at exit.
std::string& Why() {
    static std::string why;
    return why;
}

// Tries the newest version first and wants both programs: with 16 lacking initdb and 15 complete,
// the result is /usr/lib/postgresql/15/bin. Empty when no version has both.
std::string FindBin() {
    for (const char* v : {"17", "16", "15", "14", "13"}) {
        std::string dir = std::string("/usr/lib/postgresql/") + v + "/bin";
        if (std::filesystem::exists(dir + "/initdb") && std::filesystem::exists(dir + "/pg_ctl")) return dir;
    }
    return {};
}

}  // namespace

PostgresServer* PostgresServer::Shared() {
    // Initialised once, so a launch that returned null is not tried again by later calls.
    static std::unique_ptr<PostgresServer> server = Launch(false, Why());
    return server.get();
}

std::unique_ptr<PostgresServer> PostgresServer::Launch(bool durable, std::string& why) {
    std::unique_ptr<PostgresServer> s(new PostgresServer());
    if (!s->Start(durable, why)) s.reset();
    return s;
}

const std::string& PostgresServer::WhyMissing() { return Why(); }

bool PostgresServer::Start(bool durable, std::string& why) {
    _bin = FindBin();
    if (_bin.empty()) {
        why = "PostgreSQL is not installed (apt-get install postgresql; scripts/setup.sh lists it)";
        return false;
    }
    // mkdtemp replaces the X's in place, so the name must be in a writable buffer.
    std::string tmpl = (std::filesystem::temp_directory_path() / "bexmoor-pg-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        why = "cannot make a temporary folder";
        return false;
    }
    // Set only once the folder exists; an empty _dir tells the destructor that there is nothing to
    // remove.
    _dir = tmpl;
    if (::geteuid() == 0) {
        // PostgreSQL refuses to run as root.
        struct passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            why = "running as root and there is no user 'nobody' to run PostgreSQL as";
            return false;
        }
        // mkdtemp gives access to the owner alone, so without this 'nobody' could not enter the
        // folder.
        if (::chown(_dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            why = "cannot hand the temporary folder to 'nobody'";
            return false;
        }
        _runAs = "nobody";
    }
    auto as = [this](std::vector<std::string> argv) {
        if (_runAs.empty()) return argv;
        std::vector<std::string> wrapped{"/usr/sbin/runuser", "-u", _runAs, "--"};
        wrapped.insert(wrapped.end(), argv.begin(), argv.end());
        return wrapped;
    };
    std::string data = (_dir / "data").string();
    // -U fixes the superuser's name whichever account runs initdb; FreshDatabase connects under
    // that name.
    auto init = Run(as({_bin + "/initdb", "-D", data, "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8"}),
                    _dir / "initdb.txt", {"LC_ALL=C"});
    if (init.ExitCode != 0) {
        why = "initdb failed: " + init.Errors.substr(0, 400);
        return false;
    }
    std::string options = "-c listen_addresses='' -k " + _dir.string() + " -c max_connections=60" +
                          std::string(durable ? "" : " -c fsync=off");
    // -w waits, up to 30 seconds, until the server is ready, so FreshDatabase can connect right
    // after Start.
    auto start = Run(as({_bin + "/pg_ctl", "-D", data, "-o", options, "-l", (_dir / "server.log").string(), "-w", "-t",
                         "30", "start"}),
                     _dir / "pg_ctl.txt", {"LC_ALL=C"});
    if (start.ExitCode != 0) {
        why = "pg_ctl start failed: " + start.Output.substr(0, 400) + ReadFile(_dir / "server.log").substr(0, 400);
        return false;
    }
    return true;
}

std::string PostgresServer::FreshDatabase() {
    std::string name = "t" + std::to_string(++_databases);
    Run({_bin + "/createdb", "-h", _dir.string(), "-U", "postgres", name}, _dir / "createdb.txt");
    // libpq takes a host that starts with a slash as the folder of a Unix socket. The "pg:" in
    // front is not libpq's and has to be cut off before a direct connection.
    return "pg:host=" + _dir.string() + " user=postgres dbname=" + name;
}

PostgresServer::~PostgresServer() {
    if (_dir.empty()) return;
    // Kept outside _dir, which is removed below; the process id separates test processes running
    // at once.
    auto note = std::filesystem::temp_directory_path() / ("bexmoor-pg-stop-" + std::to_string(::getpid()) + ".txt");
    if (!_bin.empty() && std::filesystem::exists(_dir / "data/postmaster.pid")) {
        // An immediate stop skips the final checkpoint, which is no loss for data about to be
        // deleted. -w makes the server end before its folder goes.
        std::vector<std::string> stop{
            _bin + "/pg_ctl", "-D", (_dir / "data").string(), "-m", "immediate", "-w", "stop"};
        if (!_runAs.empty()) stop.insert(stop.begin(), {"/usr/sbin/runuser", "-u", _runAs, "--"});
        // An exception leaving a destructor would end the test process.
        try {
            Run(stop, note);
        } catch (const std::exception&) {
            // The server stays up until the machine's next clean-up; nothing else depends on it.
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
    std::filesystem::remove(note, ec);
    std::filesystem::remove(note.string() + ".err", ec);
}

}  // namespace liveopstest

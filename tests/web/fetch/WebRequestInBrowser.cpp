// Real engine::WebRequests through the browser's fetch, against tests/web/fetch_server.py on the
// page's own origin. The engine runs in the browser's main loop; every case prints one console line,
// "PASS <case>" or "FAIL <case>: <why>", and the run ends with "TESTS DONE <passed>/<total>".
//
// Every case checks what holds for all requests: the completion (or the aborted handler) runs
// exactly once, inside a frame, never from inside Send; it is only judged after a quiet time in
// which a second completion would have shown.
#include <emscripten/emscripten.h>
#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/StackTrace.h"
#include "engine/platform/WebRequest.h"
#include "engine/platform/WebRequestSystem.h"

namespace {

using engine::WebRequest;

// The page's origin, e.g. "http://127.0.0.1:8123".
std::string Origin() { return emscripten_run_script_string("location.origin"); }

std::size_t HeapInUse() { return mallinfo().uordblks; }

struct Case {
    using Starter = std::function<void(Case& self)>;
    using Checker = std::function<std::string(Case& self, WebRequest& request)>;
    Case(std::string name, Starter start, Checker check)
        : Name(std::move(name)), Start(std::move(start)), Check(std::move(check)) {}

    std::string Name;
    // Sends the case's request; `self` collects what happened.
    Starter Start;
    // Judges the finished request: "" when it behaved, else why not.
    Checker Check;

    std::shared_ptr<WebRequest> Request;  // kept only by cases that need it after Send
    int Completions = 0;
    int Aborts = 0;
    bool OutsideFrame = false;
    bool DuringSend = false;
    bool Sending = false;
    double EndedMs = 0;
    std::string Failure;
    WebRequest* Finished = nullptr;
    std::shared_ptr<WebRequest> Keep;  // the finished request, for the final judgement
    bool Reported = false;
    std::size_t HeapBefore = 0;
    // Asks the server, a while after the end, what it saw; the answer goes to Probed.
    std::function<void()> Probe;
    std::string Probed;
    std::vector<std::shared_ptr<engine::Engine>> Engines;  // engines of its own, while they live
};

engine::Engine* gEngine = nullptr;
std::vector<Case> gCases;
double gStartedMs = 0;
int gPassed = 0;
bool gDone = false;
constexpr double kQuietMs = 1500;  // after an end, a second completion would show within this
constexpr double kCaseLimitMs = 20000;

// Sends `request` for `self`, recording every completion and abort.
void SendFor(Case& self, const std::shared_ptr<WebRequest>& request) {
    request->SetCompletedHandler([&self](WebRequest& r) {
        ++self.Completions;
        self.OutsideFrame |= !gEngine->InFrame();
        self.DuringSend |= self.Sending;
        self.EndedMs = emscripten_get_now();
        self.Keep = r.shared_from_this();
    });
    request->SetAbortedHandler([&self](WebRequest& r) {
        ++self.Aborts;
        self.EndedMs = emscripten_get_now();
        self.Keep = r.shared_from_this();
    });
    self.Sending = true;
    request->Send(engine::WebRequestSystem::Of(*gEngine));  // not the current engine: a case makes its own
    self.Sending = false;
}

std::shared_ptr<WebRequest> Get(const std::string& path, const std::string& method = "GET") {
    auto request = WebRequest::Create(Origin() + path, method);
    request->SetDownloadToMemory();
    return request;
}

std::string Expect(bool ok, const std::string& why) { return ok ? std::string() : why; }

std::string Describe(const WebRequest& r) {
    return "code " + std::to_string(r.ResponseCode()) + ", error '" + r.Error().value_or("none") + "', body " +
           std::to_string(r.DownloadedData().size()) + " bytes";
}

// A case whose single request completes: `check` judges it.
Case Completing(std::string name, std::function<std::shared_ptr<WebRequest>()> make,
                std::function<std::string(WebRequest&)> check) {
    return Case{std::move(name),
                [make](Case& self) {
                    self.HeapBefore = HeapInUse();
                    SendFor(self, make());  // nobody else holds it: the system keeps it to the end
                },
                [check](Case& self, WebRequest& r) {
                    if (self.Completions != 1) return "completed " + std::to_string(self.Completions) + " times";
                    if (self.Aborts != 0) return std::string("the aborted handler ran");
                    return check(r);
                }};
}

// Asks the server how its body `id` went; the answer goes to self.Probed.
std::function<void()> ProbeBody(Case& self, const std::string& id) {
    return [&self, id] {
        auto ask = Get("/t/sent?id=" + id);
        ask->SetCompletedHandler([&self](WebRequest& answer) { self.Probed = answer.DownloadedText(); });
        ask->Send(engine::WebRequestSystem::Of(*gEngine));
    };
}

std::string TooLarge(WebRequest& r, const Case& self, std::size_t limit) {
    if (!r.IsBodyTooLarge()) return "not marked too large: " + Describe(r);
    if (r.ResponseCode() != 0) return "code " + std::to_string(r.ResponseCode()) + ", not 0";
    if (r.Error().value_or("").find("larger than the limit of " + std::to_string(limit)) == std::string::npos)
        return "error '" + r.Error().value_or("none") + "'";
    if (r.DownloadedData().capacity() != 0) return "the body's buffer was kept";
    // Nothing of the body stays in the module's memory (other cases hold a few small bodies).
    const std::size_t grown = HeapInUse() > self.HeapBefore ? HeapInUse() - self.HeapBefore : 0;
    return Expect(grown < 1000000, "the heap grew by " + std::to_string(grown) + " bytes");
}

std::vector<Case> MakeCases() {
    std::vector<Case> cases;
    cases.push_back(Completing(
        "get 200 with body and headers", [] { return Get("/t/hello"); },
        [](WebRequest& r) {
            if (r.ResponseCode() != 200 || r.Error()) return Describe(r);
            if (r.DownloadedText() != "hello from the loopback") return "body '" + r.DownloadedText() + "'";
            if (r.GetResponseHeader("X-Bex-Test") != std::optional<std::string>("one, two"))
                return "x-bex-test '" + r.GetResponseHeader("X-Bex-Test").value_or("(none)") + "'";
            if (r.GetResponseHeader("content-type") != std::optional<std::string>("text/plain; charset=utf-8"))
                return "content-type '" + r.GetResponseHeader("content-type").value_or("(none)") + "'";
            return Expect(r.IsDownloadDone(), "download not done");
        }));
    cases.push_back(Completing(
        "404 gives its status line and body", [] { return Get("/t/missing"); },
        [](WebRequest& r) {
            if (r.ResponseCode() != 404) return Describe(r);
            if (r.Error() != std::optional<std::string>("HTTP 404 Not Found"))
                return "error '" + r.Error().value_or("none") + "'";
            return Expect(r.DownloadedText() == "no such thing", "body '" + r.DownloadedText() + "'");
        }));
    auto echoPost = [](const std::string& path) {
        return [path] {
            auto request = Get(path, "POST");
            request->SetUpload(std::string_view("{\"coins\":12}"), "application/json");
            request->SetRequestHeader("X-Bex-Record", "r-7");
            return request;
        };
    };
    auto echoed = [](const std::string& method, const std::string& body) {
        return [method, body](WebRequest& r) {
            if (r.ResponseCode() != 200 || r.Error()) return Describe(r);
            if (r.GetResponseHeader("x-echo-method").value_or("") != method)
                return "method '" + r.GetResponseHeader("x-echo-method").value_or("(none)") + "'";
            if (r.DownloadedText() != body) return "body '" + r.DownloadedText() + "'";
            if (body.empty()) return std::string();
            if (r.GetResponseHeader("x-echo-content-type").value_or("") != "application/json")
                return "content type '" + r.GetResponseHeader("x-echo-content-type").value_or("(none)") + "'";
            return Expect(r.GetResponseHeader("x-echo-record").value_or("") == "r-7", "X-Bex-Record was not sent");
        };
    };
    cases.push_back(
        Completing("post echoes body and content type", echoPost("/t/echo"), echoed("POST", "{\"coins\":12}")));
    cases.push_back(Completing("307 keeps the post and its body", echoPost("/t/redirect?code=307&to=/t/echo"),
                               echoed("POST", "{\"coins\":12}")));
    cases.push_back(Completing("302 turns the post into a get (the browser's rule)",
                               echoPost("/t/redirect?code=302&to=/t/echo"), echoed("GET", "")));
    // Requests that end without an answer: code 0, no body, an error that says why.
    struct Ending {
        const char* Name;
        const char* Path;
        std::function<void(WebRequest&)> Setup;
        const char* ErrorText;
    };
    const Ending endings[] = {
        {"a hanging server ends at the time-out", "/t/hang",
         [](WebRequest& r) {
             r.SetTimeout(1);
             r.SetLowSpeedLimit(0, 0);
         },
         "timed out after"},
        {"no answer ends at the connect time-out", "/t/hang",
         [](WebRequest& r) {
             r.SetConnectTimeout(1);
             r.SetLowSpeedLimit(0, 0);
         },
         "Connection timed out"},
        {"headers then silence end at the low-speed limit", "/t/stall",
         [](WebRequest& r) { r.SetLowSpeedLimit(64, 1); }, "too slow"},
        // 10 drops of 7 bytes, 150 ms apart: about 47 bytes a second.
        {"a body dripping under the low-speed limit fails", "/t/drip?chunks=10&delay=0.15",
         [](WebRequest& r) { r.SetLowSpeedLimit(100, 1); }, "Less than 100 bytes/sec"},
        {"a method the browser forbids fails at the first poll", "/t/hello", nullptr, "does not send TRACE"},
    };
    for (const Ending& ending : endings) {
        const std::string method = ending.Setup ? "GET" : "TRACE";
        cases.push_back(Completing(
            ending.Name,
            [ending, method] {
                auto request = Get(ending.Path, method);
                if (ending.Setup) ending.Setup(*request);
                return request;
            },
            [text = std::string(ending.ErrorText)](WebRequest& r) {
                if (r.ResponseCode() != 0 || !r.DownloadedData().empty()) return Describe(r);
                return Expect(r.Error().value_or("").find(text) != std::string::npos, Describe(r));
            }));
    }
    // 30 MB the browser would take in well under a second: the limit must stop it, so the server
    // sees its body cut off and nothing of it stays in the module's memory.
    for (const bool announced : {true, false}) {
        const std::string id = announced ? "announced" : "unannounced";
        cases.push_back(Case{"an " + id + " body over the limit fails and is freed",
                             [id, announced](Case& self) {
                                 auto request = Get("/t/big?bytes=30000000&id=" + id + (announced ? "" : "&chunked=1"));
                                 request->SetMaxBodySize(100000);
                                 self.HeapBefore = HeapInUse();
                                 SendFor(self, request);
                                 self.Probe = ProbeBody(self, id);
                             },
                             [](Case& self, WebRequest& r) {
                                 if (self.Completions != 1)
                                     return "completed " + std::to_string(self.Completions) + " times";
                                 if (self.Probed.find(" cut") == std::string::npos)
                                     return "the server's body was not cut off: " +
                                            (self.Probed.empty() ? "no answer" : self.Probed);
                                 return TooLarge(r, self, 100000);
                             }});
    }
    cases.push_back(Completing(
        "a body of exactly the limit arrives whole",
        [] {
            auto request = Get("/t/big?bytes=100000");
            request->SetMaxBodySize(100000);
            return request;
        },
        [](WebRequest& r) {
            if (r.ResponseCode() != 200 || r.IsBodyTooLarge()) return Describe(r);
            const auto& body = r.DownloadedData();
            if (body.size() != 100000) return Describe(r);
            for (std::size_t i = 0; i < body.size(); ++i)
                if (body[i] != static_cast<std::uint8_t>('a' + i % 26)) return "byte " + std::to_string(i) + " differs";
            return std::string();
        }));
    cases.push_back(Completing(
        "a dripping body within the limits arrives whole",
        [] {
            // About 47 bytes a second for 2.1 s against 8 a second over 2 s: a loaded machine may
            // slow the drops several times over and the limit still holds, and a window ends mid-drip.
            auto request = Get("/t/drip?chunks=14&delay=0.15");
            request->SetLowSpeedLimit(8, 2);
            request->SetMaxBodySize(100000);
            return request;
        },
        [](WebRequest& r) {
            if (r.ResponseCode() != 200 || r.Error()) return Describe(r);
            std::string expected;
            for (int i = 0; i < 14; ++i) expected += "drop " + std::to_string(i) + "\n";
            return Expect(r.DownloadedText() == expected, "body '" + r.DownloadedText() + "'");
        }));
    // Ways a running request is aborted. Each must run the aborted handler once and never the
    // completion; where the request was still on the wire, the server must see it cut off (so the
    // browser really stopped it, and nothing of it writes into freed memory later).
    struct Aborting {
        const char* Name;
        const char* Id;  // of the server's dripping body; null: no server-side check
        void (*Start)(Case& self);
    };
    const Aborting abortings[] = {
        {"abort while running: no completion, the aborted handler once", "abort",
         [](Case& self) {
             self.Request = Get("/t/drip?chunks=30&delay=0.1&id=abort");
             SendFor(self, self.Request);
             // The abort comes from the browser's event loop, a few frames later.
             emscripten_async_call([](void* c) { std::exchange(static_cast<Case*>(c)->Request, nullptr)->Abort(); },
                                   &self, 300);
         }},
        {"an engine shutting down aborts its running requests", "shutdown",
         [](Case& self) {
             auto other = std::make_shared<engine::Engine>();
             auto& system = other->AddSystem<engine::WebRequestSystem>();
             auto request = Get("/t/drip?chunks=30&delay=0.1&id=shutdown");
             request->SetCompletedHandler([&self](WebRequest&) { ++self.Completions; });
             request->SetAbortedHandler([&self](WebRequest& r) {
                 ++self.Aborts;
                 self.EndedMs = emscripten_get_now();
                 self.Keep = r.shared_from_this();
             });
             request->Send(system);
             self.Engines.push_back(std::move(other));
             emscripten_async_call([](void* c) { static_cast<Case*>(c)->Engines.clear(); }, &self, 300);
         }},
        {"an abort after the answer arrived, before a frame delivered it", nullptr,
         [](Case& self) {
             // No frames for half a second: the answer waits in the system when the abort comes.
             self.Request = Get("/t/hello");
             SendFor(self, self.Request);
             emscripten_async_call([](void*) { emscripten_pause_main_loop(); }, nullptr, 0);
             emscripten_async_call(
                 [](void* c) {
                     std::exchange(static_cast<Case*>(c)->Request, nullptr)->Abort();
                     emscripten_resume_main_loop();
                 },
                 &self, 500);
         }},
    };
    for (const Aborting& aborting : abortings) {
        const std::string id = aborting.Id ? aborting.Id : "";
        cases.push_back(Case{aborting.Name,
                             [aborting, id](Case& self) {
                                 aborting.Start(self);
                                 if (!id.empty()) self.Probe = ProbeBody(self, id);
                             },
                             [id](Case& self, WebRequest& r) {
                                 if (self.Completions != 0)
                                     return "completed " + std::to_string(self.Completions) + " times";
                                 if (self.Aborts != 1)
                                     return "aborted handler ran " + std::to_string(self.Aborts) + " times";
                                 if (!r.IsAborted() || r.ResponseCode() != 0) return Describe(r);
                                 if (r.Error() != std::optional<std::string>("Request aborted")) return Describe(r);
                                 if (!id.empty() && self.Probed.find(" cut") == std::string::npos)
                                     return "the server's body was not cut off: " + self.Probed;
                                 return std::string();
                             }});
    }
    cases.push_back(Case{"a refused connection gives code 0 and an error",
                         [](Case& self) {
                             // The server names a port it has just closed.
                             auto ask = Get("/t/closed-port");
                             ask->SetCompletedHandler([&self](WebRequest& answer) {
                                 auto request = WebRequest::Create("http://127.0.0.1:" + answer.DownloadedText() + "/");
                                 SendFor(self, request);
                             });
                             ask->Send(engine::WebRequestSystem::Of(*gEngine));
                         },
                         [](Case& self, WebRequest& r) {
                             if (self.Completions != 1)
                                 return "completed " + std::to_string(self.Completions) + " times";
                             if (r.ResponseCode() != 0 || !r.Error()) return Describe(r);
                             return Expect(r.Error()->find("network error") != std::string::npos, Describe(r));
                         }});
    cases.push_back(Case{"a stack trace keeps the browser's frames",
                         [](Case& self) {
                             const std::string text = engine::StackTrace::Capture().ToString();
                             int lines = 0;
                             for (char c : text) lines += c == '\n';
                             self.Failure = lines >= 2 && text.starts_with("  at ")
                                                ? std::string()
                                                : "trace '" + text + "' (" + std::to_string(lines) + " lines)";
                             self.Keep = WebRequest::Create("about:blank");
                             self.Completions = 1;  // ended at once, with nothing to wait for
                             self.EndedMs = emscripten_get_now() - kQuietMs;
                         },
                         [](Case& self, WebRequest&) { return self.Failure; }});
    return cases;
}

void Report(Case& c, const std::string& failure) {
    c.Reported = true;
    if (failure.empty()) {
        ++gPassed;
        std::printf("PASS %s\n", c.Name.c_str());
    } else {
        std::printf("FAIL %s: %s\n", c.Name.c_str(), failure.c_str());
    }
}

void Judge() {
    const double now = emscripten_get_now();
    bool all = true;
    for (auto& c : gCases) {
        if (c.Reported) continue;
        const bool ended = c.Completions + c.Aborts > 0;
        if (ended && c.Probe && now - c.EndedMs >= kQuietMs / 3) std::exchange(c.Probe, nullptr)();
        if (ended && now - c.EndedMs >= kQuietMs) {
            std::string failure;
            if (c.OutsideFrame)
                failure = "completed outside a frame";
            else if (c.DuringSend)
                failure = "completed from inside Send";
            else
                failure = c.Check(c, *c.Keep);
            Report(c, failure);
        } else if (now - gStartedMs > kCaseLimitMs) {
            Report(c, ended ? "no quiet time after its end" : "never ended");
        } else {
            all = false;
        }
    }
    if (all && !gDone) {
        gDone = true;
        std::printf("TESTS DONE %d/%zu\n", gPassed, gCases.size());
        for (auto& c : gCases) c.Keep.reset();
        emscripten_cancel_main_loop();
    }
}

void Frame() {
    try {
        gEngine->Frame();
        Judge();
    } catch (const std::exception& e) {
        std::printf("FAIL the frame: %s\nTESTS DONE %d/%zu\n", e.what(), gPassed, gCases.size());
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main() {
    static engine::Engine engine;
    gEngine = &engine;
    engine.AddSystem<engine::WebRequestSystem>();
    engine.SetUnhandledErrorHandler([](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::printf("FAIL an unhandled error: %s\n", e.what());
        }
    });
    gCases = MakeCases();
    gStartedMs = emscripten_get_now();
    for (auto& c : gCases) c.Start(c);
    emscripten_set_main_loop(&Frame, 0, false);
    return 0;
}

#pragma once
// The browser's side of one WebRequest: emscripten's fetch (an XMLHttpRequest underneath), what
// its callbacks reported and the bounds the system checks at each poll. The callbacks run from
// the browser's event loop between frames: they only record and queue, and the system delivers
// at its next poll. Browser build only (web/WebRequest.cpp, web/WebRequestSystem.cpp).
#include <emscripten/fetch.h>

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class WebRequest;

struct FetchTransfer {
    enum class Outcome {
        Running,
        Answered,    // a complete answer (any status), the body in the fetch
        Failed,      // the browser's network error or its time-out
        TooLarge,    // the body went over the limit (the fetch was stopped)
        TooSlow,     // under the low-speed limit (the fetch was stopped)
        NoAnswer,    // no status and headers within the connect time-out (the fetch was stopped)
        NotStarted,  // refused before it reached the browser (StartFailure says why)
    };

    WebRequest* Owner = nullptr;
    // The system's queue of requests whose outcome is known and not yet delivered.
    std::vector<WebRequest*>* Arrivals = nullptr;
    emscripten_fetch_t* Fetch = nullptr;
    // The header array the fetch was given ({name, value, ..., nullptr}) and the texts it points to.
    std::vector<std::string> HeaderTexts;
    std::vector<const char*> HeaderArray;

    std::size_t MaxBodyBytes = 0;  // 0: unlimited
    double TimeoutMs = 0;          // the browser's total time-out; 0: none
    double StartedMs = 0;
    double WindowStartMs = 0;          // the low-speed limit's current window
    std::size_t WindowStartBytes = 0;  // body bytes when it began
    std::size_t ReceivedBytes = 0;     // body bytes so far, kept or not
    std::size_t AnnouncedBytes = 0;    // the answer's Content-Length, 0 when unknown

    Outcome Result = Outcome::Running;
    double EndedMs = 0;
    std::string StartFailure;
    unsigned short Status = 0;
    std::string StatusText;
    std::string HeadersText;  // as the browser gives them: "name: value\r\n" lines
    std::string FinalUri;     // where redirects led

    // Records `outcome` once (later reports of the same fetch are dropped) and queues the owner.
    void End(Outcome outcome);
    // Stops the browser's request without a callback and frees the fetch (no-op without one).
    void Close();
};

}  // namespace engine

// Web request polling and request round trips against the in-process loopback server.
//
//   BM_RawCurlMultiPerform/N   baseline: libcurl's own non-blocking step with N transfers in flight
//   BM_WebRequestSystemPoll/N  the engine's per-frame poll with N requests in flight
//   BM_BlockingCurlEasyPosts   baseline: 1,000 small POSTs with curl_easy_perform on one handle
//   BM_EngineHttpConnectionPosts  the same 1,000 POSTs through EngineHttpConnection
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/platform/WebRequestSystem.h"
#include "framework/http/EngineHttpConnection.h"
#include "support/LoopbackServer.h"

namespace {

constexpr int kPosts = 1000;
const char* const kPayload = R"([{"event/string":"session_start","time/datetime":"2026-01-01T12:00:00"}])";

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

bextest::LoopbackServer& Server() {
    static bextest::LoopbackServer* server = [] {
        auto* s = new bextest::LoopbackServer();  // lives for the whole run
        s->On("POST", "/event", {.Body = "ok"});
        s->On("GET", "/hold", {.Body = "late", .Delay = std::chrono::seconds(30)});
        return s;
    }();
    return *server;
}

// The round trips run first: the held requests below keep server threads busy for a while.
void BM_BlockingCurlEasyPosts(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::string url = Server().Url("/event");
    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, kPayload);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    for (auto _ : state) {
        for (int i = 0; i < kPosts; ++i) {
            if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("POST failed");
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_BlockingCurlEasyPosts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineHttpConnectionPosts(benchmark::State& state) {
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    auto& system = engine.AddSystem<engine::WebRequestSystem>();
    lumo::EngineHttpConnection connection;
    std::string url = Server().Url("/event");
    for (auto _ : state) {
        for (int i = 0; i < kPosts; ++i) {
            auto request = lumo::HttpRequestMessage::Make("POST", url);
            request->Content = lumo::HttpContent::FromString(kPayload, "text/plain");
            auto task = connection.RegisterRequest(request, engine::CancellationToken::None());
            // What a frame does for web requests, with the wait a headless loop puts between frames.
            while (task->IsPending()) {
                system.WaitForActivity(10);
                system.Poll();
            }
            if (task->Result()->StatusCode != 200) state.SkipWithError("POST failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_EngineHttpConnectionPosts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawCurlMultiPerform(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> handles;
    std::string url = Server().Url("/hold");
    for (int i = 0; i < state.range(0); ++i) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // as the engine sets it
        curl_multi_add_handle(multi, easy);
        handles.push_back(easy);
    }
    int running = 0;
    for (int i = 0; i < 20; ++i) curl_multi_perform(multi, &running);  // connect and send first
    for (auto _ : state) {
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (curl_multi_info_read(multi, &queued)) {
        }
    }
    for (CURL* easy : handles) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi);
}
BENCHMARK(BM_RawCurlMultiPerform)->Arg(0)->Arg(10)->Arg(100);

void BM_WebRequestSystemPoll(benchmark::State& state) {
    engine::WebRequestSystem system;
    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    for (int i = 0; i < state.range(0); ++i) {
        auto request = engine::WebRequest::Create(Server().Url("/hold"));
        request->Send(system);
        requests.push_back(request);
    }
    for (int i = 0; i < 20; ++i) system.Poll();
    for (auto _ : state) benchmark::DoNotOptimize(system.Poll());
    if (system.RunningCount() != requests.size()) state.SkipWithError("a held request finished early");
    system.AbortAll();
}
BENCHMARK(BM_WebRequestSystemPoll)->Arg(0)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();

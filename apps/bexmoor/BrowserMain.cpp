#include "BrowserMain.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "BrowserPage.h"
#include "FrameRateGovernor.h"
#include "WindowedGame.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Rect.h"
#include "engine/gfx/Screen.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "tools/GameProbe.h"

namespace bexmoor {

namespace {

// Where the IndexedDB-backed file system is mounted; the player's data folder is inside it.
constexpr const char* PersistentMount = "/persistent";
// A failed write is tried again after FirstRetrySeconds, then after twice as long each time, up to
// LastRetrySeconds.
constexpr double FirstRetrySeconds = 1.0;
constexpr double LastRetrySeconds = 30.0;

// Whether this page keeps the player's data (BrowserPage.h's storage states; SteppedDown: it kept
// them until another tab took over).
enum class Storage { None = 0, Kept = 1, SteppedDown = 2 };

const char* StorageName(Storage s) {
    switch (s) {
        case Storage::Kept:
            return "kept";
        case Storage::SteppedDown:
            return "stepped-down";
        case Storage::None:
            break;
    }
    return "none";
}

// Everything the page's game holds. It lives as long as the page: the browser calls the frame
// function long after main has returned.
struct BrowserGame {
    Options options;
    bool storageLoaded = false;
    Storage storage = Storage::None;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<WindowedGame> game;
    std::unique_ptr<GameProbe> probe;
    std::unique_ptr<FrameRateGovernor> governor;
    bool over = false;
    // IndexedDB writes: the commit count last written, the one being written, and when a failed
    // write may be tried again (after retryDelay seconds, doubling while writes fail).
    std::uint64_t syncedCommits = 0;
    std::uint64_t syncingCommits = 0;
    bool syncing = false;
    bool syncFailing = false;
    double retrySyncAt = 0;
    double retryDelay = FirstRetrySeconds;
    // Another tab asked to play: this one writes what it has, then hands the data over.
    bool steppingDown = false;
    // The frame rate over the last whole second, and the mean time a frame took to run in it.
    double fpsSince = 0;
    int fpsFrames = 0;
    double frameMsSum = 0;
    double fps = 0;
    double frameMs = 0;
    // The browser's safe-area insets last applied, in drawable pixels (top, right, bottom, left).
    float insets[4] = {0.f, 0.f, 0.f, 0.f};
    std::string probeText;
};

BrowserGame* gGame = nullptr;

engine::PreferenceStore* Prefs() {
    if (!gGame || !gGame->game) return nullptr;
    auto* services = gGame->game->Engine().GetSystem<engine::PlatformServices>();
    return services ? &services->Prefs() : nullptr;
}

// The data is written: another tab may have it (it gets the lock, reads them and plays).
void StepDown() {
    gGame->steppingDown = false;
    gGame->storage = Storage::SteppedDown;
    engine::Console::Global().Log("bexmoor: the game goes on in another tab; this one has stepped down");
    bexmoor_page_stepped_down();
}

// Writes the data folder to IndexedDB when the store has committed since the last write that
// completed (or that write failed), and steps down when asked to once nothing is left to write.
void SyncIfChanged() {
    engine::PreferenceStore* prefs = Prefs();
    if (!prefs || gGame->storage != Storage::Kept || gGame->syncing) return;
    if (prefs->CommitCount() == gGame->syncedCommits && !gGame->syncFailing) {
        if (gGame->steppingDown) StepDown();
        return;
    }
    if (gGame->syncFailing && emscripten_get_now() / 1000.0 < gGame->retrySyncAt) return;
    gGame->syncing = true;
    gGame->syncingCommits = prefs->CommitCount();
    bexmoor_page_sync_storage();
}

// The page's safe-area insets (CSS env(safe-area-inset-*), which the page measures) become the
// screen's safe area when they change.
void ApplySafeArea(engine::Engine& engine) {
    const double ratio = emscripten_get_device_pixel_ratio();
    float now[4];
    for (int i = 0; i < 4; ++i) now[i] = float(ratio * bexmoor_page_safe_area_inset(i));
    bool changed = false;
    for (int i = 0; i < 4; ++i) changed = changed || now[i] != gGame->insets[i];
    if (!changed) return;
    for (int i = 0; i < 4; ++i) gGame->insets[i] = now[i];
    engine::Screen& screen = engine::Screen::Of(engine);
    const float w = float(screen.Width()), h = float(screen.Height());
    const float top = now[0], right = now[1], bottom = now[2], left = now[3];
    if (left + right >= w || top + bottom >= h) return;
    screen.SetSafeArea(engine::Rect{left, top, w - left - right, h - top - bottom});
}

void OpenGame() {
    std::string whyNot;
    engine::Window::Options wo;
    // The page's style sizes the canvas to the viewport; the window follows it (and its resizes).
    wo.Width = std::max(1, bexmoor_page_viewport_width());
    wo.Height = std::max(1, bexmoor_page_viewport_height());
    gGame->window = engine::Window::Open(wo, whyNot);
    if (!gGame->window) {
        std::fprintf(stderr, "bexmoor: %s; the game cannot start in this browser\n", whyNot.c_str());
        bexmoor_page_failed(whyNot.c_str());
        gGame->over = true;
        return;
    }
    gGame->game = std::make_unique<WindowedGame>(gGame->options, *gGame->window);
    gGame->probe = std::make_unique<GameProbe>(gGame->game->Engine(), gGame->options.Seed);
    // Shadows chosen by the player (?shadows=, the ShadowQuality setting) stay; otherwise the
    // measured frame rate may lower them, before the scene's resolution.
    engine::Engine& engine = gGame->game->Engine();
    const bool chosen = !gGame->options.Shadows.empty() ||
                        !engine::PlatformServices::Of(engine).GetSettings().Get("ShadowQuality").empty();
    gGame->governor = std::make_unique<FrameRateGovernor>(emscripten_get_device_pixel_ratio(), !chosen);
    gGame->game->Renderer().SetSceneScale(gGame->governor->SceneScale());
    if (engine::PreferenceStore* prefs = Prefs()) gGame->syncedCommits = prefs->CommitCount();
    gGame->fpsSince = emscripten_get_now();
    bexmoor_page_started();
}

void BrowserFrame() {
    if (gGame->over) return;
    if (!gGame->storageLoaded) return;
    if (!gGame->game) {
        OpenGame();
        if (!gGame->game) return;
    }
    const double started = emscripten_get_now();
    ApplySafeArea(gGame->game->Engine());
    if (!gGame->game->Frame()) {
        gGame->over = true;
        SyncIfChanged();
        emscripten_cancel_main_loop();
        engine::Console::Global().Log("bexmoor: the game has ended");
        return;
    }
    SyncIfChanged();
    const double now = emscripten_get_now();
    ++gGame->fpsFrames;
    gGame->frameMsSum += now - started;
    if (now - gGame->fpsSince >= 1000.0) {
        gGame->fps = gGame->fpsFrames * 1000.0 / (now - gGame->fpsSince);
        gGame->frameMs = gGame->frameMsSum / gGame->fpsFrames;
        gGame->fpsFrames = 0;
        gGame->frameMsSum = 0;
        gGame->fpsSince = now;
        engine::GlRenderer& renderer = gGame->game->Renderer();
        const FrameRateGovernor::Choice choice = gGame->governor->Observe(gGame->fps);
        if (choice.LowerShadows && renderer.GetShadowQuality() == engine::ShadowQuality::High) {
            renderer.SetShadowQuality(engine::ShadowQuality::Low);
            engine::Console::Global().Log("bexmoor: " + std::to_string(int(gGame->fps)) +
                                          " frames a second: low shadows from now on");
        }
        renderer.SetSceneScale(choice.SceneScale);
    }
}

}  // namespace

int RunInBrowser(Options o) {
    gGame = new BrowserGame();  // lives as long as the page
    if (o.DataDir.empty()) o.DataDir = std::string(PersistentMount) + "/bexmoor";
    gGame->options = std::move(o);
    // Read the saved data in from IndexedDB before the game opens its store.
    bexmoor_page_mount_storage(PersistentMount);
    emscripten_set_main_loop(BrowserFrame, 0, false);
    return 0;
}

}  // namespace bexmoor

extern "C" {

// The saved data is read in, or cannot be (`state`: BrowserPage.h's storage states).
EMSCRIPTEN_KEEPALIVE void bexmoor_storage_loaded(int state) {
    auto* g = bexmoor::gGame;
    if (!g || g->storageLoaded) return;
    using bexmoor::Storage;
    g->storage = state == 1 ? Storage::Kept : Storage::None;
    if (g->storage == Storage::None)
        engine::Console::Global().LogWarning(
            "bexmoor: the browser keeps no data for this page; the game plays, but keeps nothing after it closes");
    g->storageLoaded = true;
}

// A write of the data folder to IndexedDB has ended.
EMSCRIPTEN_KEEPALIVE void bexmoor_storage_synced(int ok) {
    auto* g = bexmoor::gGame;
    if (!g) return;
    g->syncing = false;
    if (ok) {
        if (g->syncFailing) engine::Console::Global().Log("bexmoor: the browser's storage takes the saved data again");
        g->syncFailing = false;
        g->retryDelay = bexmoor::FirstRetrySeconds;
        g->syncedCommits = g->syncingCommits;
        if (g->steppingDown) bexmoor::SyncIfChanged();
        return;
    }
    if (!g->syncFailing)
        engine::Console::Global().LogError(
            "bexmoor: the saved data could not be written to the browser's storage; trying again");
    g->syncFailing = true;
    g->retrySyncAt = emscripten_get_now() / 1000.0 + g->retryDelay;
    g->retryDelay = std::min(g->retryDelay * 2, bexmoor::LastRetrySeconds);
    if (g->steppingDown) {
        // The other tab is waiting: it gets what the storage last took.
        engine::Console::Global().LogError(
            "bexmoor: the latest progress could not be written before another tab took over");
        bexmoor::StepDown();
    }
}

// Another tab asks to play: save, write, then let it have the data (bexmoor_page_stepped_down).
EMSCRIPTEN_KEEPALIVE void bexmoor_page_step_down() {
    auto* g = bexmoor::gGame;
    if (!g || g->storage != bexmoor::Storage::Kept || g->steppingDown) return;
    g->steppingDown = true;
    emscripten_pause_main_loop();
    if (engine::PreferenceStore* prefs = bexmoor::Prefs()) prefs->Save();
    g->retrySyncAt = 0;
    bexmoor::SyncIfChanged();
    // Before the game opened (nothing to write yet) there is nothing to wait for.
    if (g->steppingDown && !g->syncing) bexmoor::StepDown();
}

// The page is being hidden or left: save and write to IndexedDB now.
EMSCRIPTEN_KEEPALIVE void bexmoor_page_hidden() {
    if (engine::PreferenceStore* prefs = bexmoor::Prefs()) {
        prefs->Save();
        if (bexmoor::gGame) bexmoor::gGame->retrySyncAt = 0;  // no waiting for the next retry
        bexmoor::SyncIfChanged();
    }
}

// The test probe's document (see BrowserMain.h); the text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bexmoor_probe() {
    auto* g = bexmoor::gGame;
    nlohmann::json out;
    if (g && g->probe) {
        out = g->probe->Snapshot();
    } else {
        out = {{"frame", 0}, {"state", "loading"}, {"level", nullptr}, {"levels", nlohmann::json::array()}};
    }
    engine::PreferenceStore* prefs = bexmoor::Prefs();
    out["storeSynced"] = prefs && g && g->storage == bexmoor::Storage::Kept && !g->syncing &&
                         g->syncedCommits == prefs->CommitCount() && !prefs->HasUnsavedChanges();
    out["storage"] = g ? bexmoor::StorageName(g->storage) : "none";
    out["fps"] = g ? g->fps : 0.0;
    out["frameMs"] = g ? g->frameMs : 0.0;
    if (g && g->game) {
        out["sceneScale"] = g->game->Renderer().SceneScale();
        out["shadows"] = engine::ShadowQualityName(g->game->Renderer().GetShadowQuality());
    }
    if (!g) return "{}";
    g->probeText = out.dump();
    return g->probeText.c_str();
}

}  // extern "C"

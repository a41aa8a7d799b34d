// The browser flavour of StackTrace: WebAssembly has no return addresses to record, so the capture
// takes the browser's text of the stack (emscripten_get_callstack) and keeps it.
#include "engine/core/StackTrace.h"

#include <cxxabi.h>
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string_view>

// The browser keeps 10 frames of a stack unless told otherwise.
// clang-format off
EM_JS(void, bex_allow_stack_frames, (int frames), { Error.stackTraceLimit = frames; });
// clang-format on

namespace engine {

namespace {

constexpr int kMaxFrames = 48;

void AllowDeepStacks() {
    // Three frames more: the capture's own, above the first frame it keeps.
    static const bool once = [] {
        bex_allow_stack_frames(kMaxFrames + 4);
        return true;
    }();
    (void)once;
}

// "    at <symbol> (<where>)" with a mangled symbol (with or without the '$' of the name section)
// becomes "  at <readable symbol> (<where>)"; a line of another shape is kept as it stands.
std::string FrameText(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.starts_with("at ")) line.remove_prefix(3);
    std::string_view symbol = line;
    std::string_view where;
    if (auto open = line.rfind(" ("); open != std::string_view::npos && line.ends_with(")")) {
        symbol = line.substr(0, open);
        where = line.substr(open);
    }
    std::string name(symbol);
    if (name.starts_with("$")) name.erase(0, 1);
    if (name.starts_with("_Z")) name = Demangle(name.c_str());
    return "  at " + name + std::string(where) + "\n";
}

}  // namespace

StackTrace StackTrace::Capture(int skip) {
    AllowDeepStacks();
    StackTrace trace;
    const int size = emscripten_get_callstack(EM_LOG_JS_STACK, nullptr, 0);
    if (size <= 1) return trace;
    std::string raw(static_cast<std::size_t>(size), '\0');
    emscripten_get_callstack(EM_LOG_JS_STACK, raw.data(), size);
    raw.resize(raw.find('\0') == std::string::npos ? raw.size() : raw.find('\0'));
    // The browser's text starts below emscripten_get_callstack: the first line is this function.
    int toSkip = 1 + (skip > 0 ? skip : 0);
    int frames = 0;
    std::string_view rest = raw;
    while (!rest.empty() && frames < kMaxFrames) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        if (toSkip > 0) {
            --toSkip;
            continue;
        }
        trace._text += FrameText(line);
        ++frames;
    }
    return trace;
}

std::string Demangle(const char* mangledName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangledName);
}

std::string StackTrace::ToString() const { return _text; }

}  // namespace engine

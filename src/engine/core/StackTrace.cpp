/*
 * Records raw return addresses and turns them into text only when asked. ToString gets one line
 * per address from backtrace_symbols, and FrameText cuts out the mangled name and passes it to
 * Demangle.
 */
#include "engine/core/StackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace engine {

StackTrace StackTrace::Capture(int skip) {
    constexpr int kMaxFrames = 48;
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    StackTrace trace;
    // Frame 0 is Capture itself, so a skip of 2 starts at frame 3; skipped frames count against
    // the 48.
    int first = 1 + (skip > 0 ? skip : 0);
    for (int i = first; i < count; ++i) trace._frames.push_back(frames[i]);
    return trace;
}

std::string Demangle(const char* mangledName) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to go back through std::free.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangledName);
}

namespace {
// backtrace_symbols gives "binary(mangled+0x1f) [0xaddr]"; show the demangled symbol when there is one.
std::string FrameText(const char* raw) {
    std::string line(raw);
    auto open = line.find('(');
    auto plus = line.find('+', open == std::string::npos ? 0 : open);
    // "game(_Z3foov+0x1f)" yields "_Z3foov" and then "foo()"; "game(+0x1f)" holds no name and is
    // returned whole.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
        std::string mangled = line.substr(open + 1, plus - open - 1);
        return Demangle(mangled.c_str());
    }
    return line;
}
}  // namespace

std::string StackTrace::ToString() const {
    if (_frames.empty()) return {};
    // The pointers and their strings share one malloc block, so a single free releases them all.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(_frames.data(), static_cast<int>(_frames.size())),
                                                    std::free);
    std::string text;
    for (size_t i = 0; i < _frames.size(); ++i) {
        text += "  at ";
        text += symbols ? FrameText(symbols.get()[i]) : std::string("?");
        text += '\n';
    }
    return text;
}

}  // namespace engine

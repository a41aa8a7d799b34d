#pragma once
#include <string>
#include <vector>

namespace engine {

// The call stack at the point of capture. Capturing only records return addresses; the text is
// produced on demand, so throwing an error stays cheap until someone reads its trace. In the
// browser, where WebAssembly has no return addresses to record, the capture keeps the text the
// browser gives (one line per frame, with the module offset).
class StackTrace {
public:
    // Captures the current stack, leaving out `skip` innermost frames (the capture itself is
    // always left out).
    static StackTrace Capture(int skip = 0);

    // One line per frame, innermost first: "  at <symbol>". Empty when nothing was captured.
    std::string ToString() const;
    bool Empty() const { return _frames.empty() && _text.empty(); }

private:
    std::vector<void*> _frames;
    std::string _text;  // the browser's lines, already in ToString's form
};

// The readable name of a C++ type from its mangled name, e.g. "std::runtime_error".
std::string Demangle(const char* mangledName);

}  // namespace engine

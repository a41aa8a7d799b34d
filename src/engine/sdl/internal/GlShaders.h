#pragma once
// The renderer's GLSL programs, written once for GL 3.3 core and GLES 3 (the version line is
// chosen at run time), and a small helper that compiles and links them.
#include <string>

namespace engine::gl {

// Compiles and links a program from vertex and fragment source bodies (without the version
// line), with `defines` ("#define NAME value" lines) placed after the version line of both;
// throws InvalidOperationException with the driver's log when it fails.
unsigned BuildProgram(const char* vertexBody, const char* fragmentBody, bool gles, const std::string& name,
                      const std::string& defines = "");

extern const char* const MeshVertex;
// Built in variants: SHADOW_TAPS 0 (no shadow map), 1 or 4 filtered look-ups; CUTOUT discards
// fragments without coverage (blended passes only: opaque ones keep the early depth test).
extern const char* const MeshFragment;
extern const char* const ShadowVertex;
extern const char* const ShadowFragment;
extern const char* const SpriteVertex;
extern const char* const SpriteFragment;

}  // namespace engine::gl

#pragma once
// The renderer's GLSL programs, written once for GL 3.3 core and GLES 3 (the version line is
// chosen at run time), and a small helper that compiles and links them.
#include <string>

namespace engine::gl {

// Compiles and links a program from vertex and fragment source bodies (without the version
// line); throws InvalidOperationException with the driver's log when it fails.
unsigned BuildProgram(const char* vertexBody, const char* fragmentBody, bool gles, const std::string& name);

extern const char* const MeshVertex;
extern const char* const MeshFragment;
extern const char* const ShadowVertex;
extern const char* const ShadowFragment;
extern const char* const SpriteVertex;
extern const char* const SpriteFragment;

}  // namespace engine::gl

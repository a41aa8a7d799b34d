/*
 * Builds OpenGL programs at run time from GLSL bodies that carry no version line, and holds those
 * bodies for lit meshes, the shadow pass and 2D sprites. BuildProgram has Compile prefix each
 * stage with version and define lines, then links the two and hands the caller a program to own. A
 * compile or link failure becomes an exception carrying the driver's log. A GL context must be
 * current throughout.
 */
#include "engine/sdl/internal/GlShaders.h"

#include "engine/sdl/internal/Gl.h"

#include "engine/core/Exceptions.h"

namespace engine::gl {

namespace {
unsigned Compile(GLenum kind, const char* body, bool gles, const std::string& name, const std::string& defines) {
    // GLSL needs the version line ahead of any other code. ES gives fragment floats and shadow
    // samplers no default precision, so they are declared here for every body.
    std::string source =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n";
    source += defines;
    source += body;
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // The log must be read before the shader is deleted; text beyond 2047 characters is cut
        // off.
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw InvalidOperationException("Shader '" + name + "' does not compile: " + log);
    }
    return shader;
}
}  // namespace

unsigned BuildProgram(const char* vertexBody, const char* fragmentBody, bool gles, const std::string& name,
                      const std::string& defines) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, gles, name + ".vert", defines);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, gles, name + ".frag", defines);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and goes with the program. Doing this before
    // the status check covers both the success and the failure path.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw InvalidOperationException("Shader program '" + name + "' does not link: " + log);
    }
    return program;
}

// vShadowPos stays in the light's clip space; the fragment stage does the divide. uUvTransform is
// scale in xy and offset in zw: uv (1, 1) with (0.5, 0.5, 0.5, 0) gives (1, 0.5).
const char* const MeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
    vShadowPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Points outside the shadow map count as lit. The depth bias grows as the light grazes the
// surface: ndl 0.2 gives 0.002, while above 0.68 the floor of 0.0008 holds. uShadowTexel is one
// texel in 0 to 1 map coordinates. uLightDir points from the light towards the scene and must be
// unit length, as it is not normalised here.
const char* const MeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowTexel;
out vec4 fragColor;
// The map is a depth texture compared with linear filtering: each look-up already blends the four
// nearest comparisons. One look-up, or four half a texel apart, which weigh a 3 x 3 texel tent.
// Variants instead of branches: a software rasteriser runs both sides of a branch.
float Shadow(float ndl) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - max(0.0025 * (1.0 - ndl), 0.0008);
#if SHADOW_TAPS == 1
    return texture(uShadowMap, vec3(p.xy, z));
#else
    float h = 0.5 * uShadowTexel;
    float sum = texture(uShadowMap, vec3(p.xy + vec2(-h, -h), z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(h, -h), z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(-h, h), z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(h, h), z));
    return sum * 0.25;
#endif
#endif
}
void main() {
    vec4 base = uColor * vColor * texture(uTexture, vUv);
#if CUTOUT
    if (base.a <= 0.002) discard;
#endif
    if (uLit == 0) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    float ndl = max(dot(n, -uLightDir), 0.0);
    // A face turned away from the light takes no direct light, shadowed or not.
    vec3 light = uAmbient + uLightColor * ndl * (ndl > 0.0 ? Shadow(ndl) : 1.0);
    fragColor = vec4(base.rgb * light, base.a);
}
)";

// Uses the same light transform as MeshVertex, so stored and compared depths agree.
const char* const ShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

const char* const ShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Maps pixels with a top-left origin to clip space, flipping y: on a 540 x 960 screen, (270, 240)
// becomes (0, 0.5).
const char* const SpriteVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// With coverage on, colour comes from the vertex alone and the alphas multiply: coverage 0.5 with
// vertex alpha 0.5 gives 0.25.
const char* const SpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;  // 1: a one-channel coverage texture, drawn as white with that alpha
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    if (uCoverage == 1) texel = vec4(1.0, 1.0, 1.0, texel.r);
    fragColor = texel * vColor;
}
)";

}  // namespace engine::gl

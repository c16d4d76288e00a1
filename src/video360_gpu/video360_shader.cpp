/*
 * Holds the two shader stages that draw a 360 view without vertex data. The vertex stage passes uv
 * to the fragment stage, which turns it into a ray, rotates it by the view's orientation and
 * samples luma and chroma from the cube faces or the dual fisheye. The result is converted to RGB,
 * and to linear light when the target encodes sRGB itself. create_360_pipeline looks up Globals,
 * luma_tex and chroma_tex by name, so renaming one of them means changing it there too.
 */
#include "video360_gpu/video360_shader.h"

namespace vexo {

// The three corners come out at (-1, 1), (3, 1) and (-1, -3) in clip space. The long edge passes
// exactly through (1, -1), so one triangle covers the whole viewport and there is no diagonal
// seam. uv is (0, 0) at the top left and grows downwards, reaching (1, 1) at the bottom right of
// the viewport, which is why ray_for negates the vertical term.
const char* const kVideo360VertexSource = R"glsl(#version 330 core
// vs_main: vertices 0, 1, 2 at uv (0, 0), (2, 0), (0, 2); the viewport cuts the rest away.
out vec2 uv;
void main() {
  float x = float((gl_VertexID * 2) & 2);
  float y = float(gl_VertexID & 2);
  uv = vec2(x, y);
  gl_Position = vec4(2.0 * x - 1.0, 1.0 - 2.0 * y, 0.0, 1.0);
}
)glsl";

// Face coordinates are linear in angle: a ray along a face's forward axis gives u = 0 and the
// face's middle, one 45° to the right gives atan(1) · 4/π = 1 and its right border. Neighbours in
// the frame need not be neighbours on the cube, so near a border cube_color blends four luma
// texels itself, and tap fetches those outside from the face that holds their direction. Chroma is
// clamped half a pixel inside instead. LRV_FOCAL and the lrv_color mapping must stay equal to
// kLrvFocal and lrv_pixel. The block's member order must follow globals_block.
const char* const kVideo360FragmentSource = R"glsl(#version 330 core
// fs_main. Every member of the block is a vec4, so std140 lays it out as the processor
// writes it (352 bytes). faces[i].forward.w is the face's track (its texture layer) and
// faces[i].right.w its column.
struct Face {
  vec4 forward;
  vec4 right;
  vec4 down;
};
layout(std140) uniform Globals {
  vec4 orientation;  // (x, y, z, w)
  vec4 params;       // tan(fov / 2), aspect, dual fisheye, sRGB target
  vec4 geom;         // side, step, start, top
  vec4 frame;        // frame width, height
  Face faces[6];
};
uniform sampler2DArray luma_tex;
uniform sampler2DArray chroma_tex;

in vec2 uv;
out vec4 out_color;

const float FOUR_OVER_PI = 1.2732395;
const float QUARTER_PI = 0.78539816;
const float LRV_FOCAL = 0.314;
// Neutral chroma is the byte 128, which the unorm textures read as 128 / 255, not 0.5.
const float CHROMA_ZERO = 128.0 / 255.0;

vec3 rotate(vec4 q, vec3 v) {
  vec3 t = 2.0 * cross(q.xyz, v);
  return v + q.w * t + cross(q.xyz, t);
}

vec3 ray_for(vec2 p) {
  float d = params.x;
  vec3 r = vec3((2.0 * p.x - 1.0) * d, (1.0 - 2.0 * p.y) * d * params.y, 1.0);
  return rotate(orientation, normalize(r));
}

vec3 yuv_to_rgb(float y, float cb, float cr) {
  float u = cb - CHROMA_ZERO;
  float v = cr - CHROMA_ZERO;
  return clamp(vec3(y + 1.5748 * v, y - 0.1873 * u - 0.4681 * v, y + 1.8556 * u), 0.0, 1.0);
}

vec3 to_linear(vec3 c) {
  vec3 low = c / 12.92;
  vec3 high = pow((c + 0.055) / 1.055, vec3(2.4));
  return mix(high, low, vec3(lessThanEqual(c, vec3(0.04045))));
}

vec3 lrv_color(vec3 ray) {
  float w = frame.x;
  float h = frame.y;
  vec3 d = dot(ray, ray) > 0.0 ? normalize(ray) : ray;
  float cx = h * 0.5;
  if (d.z < 0.0) {
    d = vec3(-d.x, d.y, -d.z);
    cx = w - h * 0.5;
  }
  float rho = LRV_FOCAL * h * acos(clamp(d.z, -1.0, 1.0));
  float rxy = sqrt(d.x * d.x + d.y * d.y);
  vec2 cs = rxy > 1e-6 ? vec2(d.x, d.y) / rxy : vec2(1.0, 0.0);
  vec2 tc = vec2(cx + rho * cs.x, h * 0.5 - rho * cs.y) / frame.xy;
  float y = texture(luma_tex, vec3(tc, 0.0)).r;
  vec2 c = texture(chroma_tex, vec3(tc, 0.0)).rg;
  return yuv_to_rgb(y, c.r, c.g);
}

// Only a strictly larger dot replaces the best: a tie stays with the earlier face.
int face_of(vec3 d) {
  int best = 0;
  float best_dot = -2.0;
  for (int i = 0; i < 6; ++i) {
    float k = dot(d, faces[i].forward.xyz);
    if (k > best_dot) {
      best_dot = k;
      best = i;
    }
  }
  return best;
}

struct Aim {
  bool hit;
  float layer;
  vec2 p;  // pixel position, centres at .5
  float x0;
  float y0;
};

Aim aim_at(vec3 d, int i) {
  Aim a = Aim(false, 0.0, vec2(0.0), 0.0, 0.0);
  float f = dot(d, faces[i].forward.xyz);
  if (f <= 0.0) return a;
  float side = geom.x;
  a.x0 = geom.z + geom.y * faces[i].right.w;
  a.y0 = geom.w;
  a.layer = faces[i].forward.w;
  float u = atan(dot(d, faces[i].right.xyz) / f) * FOUR_OVER_PI;
  float v = atan(dot(d, faces[i].down.xyz) / f) * FOUR_OVER_PI;
  a.p = vec2(a.x0 + side * (u + 1.0) * 0.5, a.y0 + side * (v + 1.0) * 0.5);
  a.hit = true;
  return a;
}

float luma_at(vec2 p, float layer) {
  ivec2 q = clamp(ivec2(p), ivec2(0), ivec2(frame.xy) - 1);
  return texelFetch(luma_tex, ivec3(q, int(layer)), 0).r;
}

// One texel of the manual filter: on the face itself, or past its border the texel of the
// face that really holds that direction.
float tap(vec2 t, int i, Aim a) {
  float side = geom.x;
  if (t.x >= a.x0 && t.x < a.x0 + side && t.y >= a.y0 && t.y < a.y0 + side) {
    return luma_at(t, a.layer);
  }
  float u = ((t.x + 0.5) - a.x0) / side * 2.0 - 1.0;
  float v = ((t.y + 0.5) - a.y0) / side * 2.0 - 1.0;
  vec3 d = faces[i].forward.xyz + faces[i].right.xyz * tan(u * QUARTER_PI) +
           faces[i].down.xyz * tan(v * QUARTER_PI);
  Aim b = aim_at(d, face_of(d));
  if (!b.hit) return 0.0;
  return luma_at(floor(b.p), b.layer);
}

vec3 cube_color(vec3 ray) {
  int i = face_of(ray);
  Aim a = aim_at(ray, i);
  if (!a.hit) return vec3(0.0);
  float side = geom.x;
  // The chroma filter stays inside the face.
  vec2 cp = clamp(a.p, vec2(a.x0 + 0.5, a.y0 + 0.5), vec2(a.x0 + side - 0.5, a.y0 + side - 0.5));
  vec2 c = texture(chroma_tex, vec3(cp / frame.xy, a.layer)).rg;
  vec2 f = a.p - 0.5;
  vec2 n = floor(f);
  float y;
  if (n.x >= a.x0 && n.x + 1.0 < a.x0 + side && n.y >= a.y0 && n.y + 1.0 < a.y0 + side) {
    y = texture(luma_tex, vec3(a.p / frame.xy, a.layer)).r;
  } else {
    vec2 w = f - n;
    float t00 = tap(n, i, a);
    float t10 = tap(n + vec2(1.0, 0.0), i, a);
    float t01 = tap(n + vec2(0.0, 1.0), i, a);
    float t11 = tap(n + vec2(1.0, 1.0), i, a);
    y = mix(mix(t00, t10, w.x), mix(t01, t11, w.x), w.y);
  }
  return yuv_to_rgb(y, c.r, c.g);
}

void main() {
  vec3 ray = ray_for(uv);
  vec3 rgb = params.z > 0.5 ? clamp(lrv_color(ray), 0.0, 1.0) : cube_color(ray);
  if (params.w > 0.5) rgb = to_linear(rgb);
  out_color = vec4(rgb, 1.0);
}
)glsl";

}  // namespace vexo

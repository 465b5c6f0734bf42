/*
 * Rasterizes the product mark at any pixel size: a rounded square filled with a violet-to-blue
 * diagonal gradient, with a white ring and tail on top. Each pixel is sampled on an 8×8 grid of
 * points in unit coordinates. Points outside the rounded square contribute nothing, and points
 * inside contribute white or the gradient colour. The average over covered samples becomes the
 * pixel's straight RGB and the covered fraction becomes its alpha, which smooths the edges.
 */
#include "mark.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv_icons {
namespace {

// Geometry in unit square coordinates, y downwards.
constexpr double kInset = 0.04;
constexpr double kCorner = 0.23;
constexpr double kRingX = 0.475;
constexpr double kRingY = 0.47;
constexpr double kRingOuter = 0.255;
constexpr double kRingInner = 0.16;
constexpr double kTailX0 = 0.515;
constexpr double kTailY0 = 0.605;
constexpr double kTailX1 = 0.765;
constexpr double kTailY1 = 0.755;
constexpr double kTailRadius = 0.052;
// That gives 64 samples per pixel.
constexpr int kSamples = 8;  // per axis, per pixel

// Channels are held as 0–255 values in double precision.
struct Rgb {
  double r, g, b;
};
constexpr Rgb kViolet{0x7c, 0x3a, 0xed};
constexpr Rgb kBlue{0x25, 0x63, 0xeb};
constexpr Rgb kWhite{0xff, 0xff, 0xff};

// lo and hi bound the inner rectangle where the corners play no part, and dx and dy measure how
// far outside it the point lies. Example with lo=0.27: (0.05, 0.05) gives 0.0968 > 0.0529 and
// falls in the cut corner, while (0.05, 0.5) gives 0.0484 and is inside.
bool in_rounded_square(double x, double y) {
  const double lo = kInset + kCorner;
  const double hi = 1.0 - kInset - kCorner;
  const double dx = std::max({lo - x, 0.0, x - hi});
  const double dy = std::max({lo - y, 0.0, y - hi});
  if (x < kInset || x > 1.0 - kInset || y < kInset || y > 1.0 - kInset) return false;
  return dx * dx + dy * dy <= kCorner * kCorner;
}

// t is the projection onto the tail, clamped to 0..1, so points beyond either end measure to that
// endpoint.
double distance_to_segment(double x, double y) {
  const double vx = kTailX1 - kTailX0;
  const double vy = kTailY1 - kTailY0;
  const double t = std::clamp(((x - kTailX0) * vx + (y - kTailY0) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(x - (kTailX0 + t * vx), y - (kTailY0 + t * vy));
}

// The shape is the annulus between the two radii plus a capsule of radius kTailRadius around the
// tail. Example: (0.475, 0.67) is 0.2 from the centre and so lies on the ring.
bool in_q(double x, double y) {
  const double r = std::hypot(x - kRingX, y - kRingY);
  return (r <= kRingOuter && r >= kRingInner) || distance_to_segment(x, y) <= kTailRadius;
}

// Example: at (0.5, 0.5), t = 0.5 and red = 124 + (37 − 124) × 0.5 = 80.5.
Rgb gradient(double x, double y) {
  // Violet at the top left to blue at the bottom right.
  const double t = std::clamp((x + y) / 2.0, 0.0, 1.0);
  return {kViolet.r + (kBlue.r - kViolet.r) * t, kViolet.g + (kBlue.g - kViolet.g) * t,
          kViolet.b + (kBlue.b - kViolet.b) * t};
}

// Clamps to 0–255 and rounds halves away from zero, so 80.5 becomes 81.
std::uint8_t to_byte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

}  // namespace

// A size of 0 returns an empty vector without sampling.
std::vector<std::uint8_t> draw_mark(std::uint32_t size) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  // One sample spacing in unit coordinates, with sample centres at (k + 0.5) × step. Example: size
  // 16 gives a step of 1/128.
  const double step = 1.0 / (size * kSamples);
  for (std::uint32_t py = 0; py < size; ++py) {
    for (std::uint32_t px = 0; px < size; ++px) {
      // Accumulate premultiplied colour over the samples, then un-premultiply.
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px * kSamples + sx + 0.5) * step;
          const double y = (py * kSamples + sy + 0.5) * step;
          if (!in_rounded_square(x, y)) continue;
          const Rgb c = in_q(x, y) ? kWhite : gradient(x, y);
          r += c.r;
          g += c.g;
          b += c.b;
          a += 1;
        }
      }
      const std::size_t i = (static_cast<std::size_t>(py) * size + px) * 4;
      // Pixels with no covered sample keep the vector's zero RGB.
      if (a > 0) {
        rgba[i] = to_byte(r / a);
        rgba[i + 1] = to_byte(g / a);
        rgba[i + 2] = to_byte(b / a);
      }
      // Alpha is the covered share of the 64 samples. Example: 48 covered gives 191.25, which
      // rounds to 191.
      rgba[i + 3] = to_byte(255.0 * a / (kSamples * kSamples));
    }
  }
  return rgba;
}

}  // namespace qv_icons

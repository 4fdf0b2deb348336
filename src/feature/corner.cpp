// Corner measures: smaller eigenvalue, eigenvalues and eigenvectors of the structure
// tensor, and the Harris response, all on the shared tensor pipeline.
#include <orucv/feature_corner.h>

#include "core/border.hpp"
#include "core/check.hpp"
#include "feature/corner_kernels.hpp"

namespace oru::corner {
namespace {

// ---- final steps ----------------------------------------------------------------------

inline void storeLanes(float* dst, int lanes, __m256 v) {
  // A full group of eight pixels takes one unaligned store. A shorter tail at the row end writes
  // only its first lanes, so nothing past the row's last pixel is written.
  if (lanes == 8) {
    _mm256_storeu_ps(dst, v);
  } else {
    const __m256i idx = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The comparison sets every lane whose index is below the count. With lanes = 3, lanes 0, 1
    // and 2 get all-ones, and maskstore writes only where the top bit is set.
    _mm256_maskstore_ps(dst, _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), idx), v);
  }
}

// lambda_min = (a + c - sqrt((a - c)^2 + 4 b^2)) * (0.5 s)
struct MinEigen {
  // Points at the current output row; runPipeline moves it before each row.
  float* dst;
  // Holds 0.5 * scale, so the halving in the formula and the caller's scale cost one multiply.
  float halfScale;
  // Handles up to eight pixels starting at column x. a and c are the diagonal entries of the
  // tensor and b is the off-diagonal one.
  void operator()(int64_t x, int lanes, __m256 a, __m256 b, __m256 c) const {
    const __m256 t = _mm256_sub_ps(a, c);
    // q is a sum of squares, so its square root is defined. Example: a = 5, c = 1, b = 0 gives q =
    // 16, r = 6 - 4 = 2, and the output is 2 * 0.5 * scale = scale.
    const __m256 q = _mm256_add_ps(_mm256_mul_ps(t, t), _mm256_mul_ps(_mm256_mul_ps(b, b), _mm256_set1_ps(4.0f)));
    const __m256 r = _mm256_sub_ps(_mm256_add_ps(a, c), _mm256_sqrt_ps(q));
    storeLanes(dst + x, lanes, _mm256_mul_ps(r, _mm256_set1_ps(halfScale)));
  }
};

// lambda1, lambda2, x1, y1, x2, y2 of the scaled tensor. A degenerate tensor (one
// diagonal entry or the determinant below 0.001 of the larger diagonal entry, or a zero
// tensor) gives six zeros.
struct EigenVecs {
  float* dst;
  float scale;
  bool negate;  // sigma = -1: the x-derivative was taken left minus right
  void operator()(int64_t x, int lanes, __m256 a, __m256 b, __m256 c) const {
    const __m256 s = _mm256_set1_ps(scale);
    // Scaling comes first, so the degeneracy thresholds below compare scaled values.
    a = _mm256_mul_ps(a, s), b = _mm256_mul_ps(b, s), c = _mm256_mul_ps(c, s);
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps();
    const __m256 t = _mm256_sub_ps(a, c);
    const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(t, t), _mm256_mul_ps(_mm256_mul_ps(b, b), _mm256_set1_ps(4.0f))));
    const __m256 sum = _mm256_add_ps(a, c);
    // d is never negative, so l1 >= l2. Example: a = 3, c = 1, b = 1 gives d = sqrt(8) ≈ 2.83, l1
    // ≈ 3.41 and l2 ≈ 0.59.
    const __m256 l1 = _mm256_mul_ps(_mm256_add_ps(sum, d), half);
    const __m256 l2 = _mm256_mul_ps(_mm256_sub_ps(sum, d), half);
    const __m256 mx = _mm256_max_ps(a, c), mn = _mm256_min_ps(a, c);
    const __m256 thr = _mm256_mul_ps(_mm256_set1_ps(0.001f), mx);
    const __m256 det = _mm256_sub_ps(_mm256_mul_ps(a, c), _mm256_mul_ps(b, b));
    // A lane is degenerate when the smaller diagonal entry or the determinant is below 0.001 *
    // max(a, c), or when max(a, c) is zero.
    const __m256 degenerate = _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(mn, thr, _CMP_LT_OQ), _mm256_cmp_ps(det, thr, _CMP_LT_OQ)),
                                           _mm256_cmp_ps(mx, zero, _CMP_EQ_OQ));
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    // andnot with the sign mask clears the sign bit, giving |b|. The diagonal case is |b| < thr.
    const __m256 diagonal = _mm256_cmp_ps(_mm256_andnot_ps(signMask, b), thr, _CMP_LT_OQ);
    // The eigenvalues depend only on b squared, so the flip changes the vectors and never the
    // values.
    const __m256 sb = negate ? _mm256_xor_ps(b, signMask) : b;
    const __m256 eps = _mm256_set1_ps(1.1920929e-7f);
    // (b, l - a) solves (a - l) * x + b * y = 0, so it is an eigenvector for eigenvalue l. Using
    // sb gives the vector for the tensor with the flipped off-diagonal sign. Clamping the norm at
    // float epsilon keeps the division finite when both parts are zero.
    auto vec = [&](__m256 l, __m256& vx, __m256& vy) {
      const __m256 u = _mm256_sub_ps(l, a);
      const __m256 n = _mm256_max_ps(_mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(sb, sb), _mm256_mul_ps(u, u))), eps);
      vx = _mm256_div_ps(sb, n);
      vy = _mm256_div_ps(u, n);
    };
    __m256 out[6];
    out[0] = l1, out[1] = l2;
    vec(l1, out[2], out[3]);
    vec(l2, out[4], out[5]);
    const __m256 one = _mm256_set1_ps(1.0f);
    // blendv takes its second operand in lanes whose diagonal mask is set, so only those lanes get
    // the fixed components.
    out[2] = _mm256_blendv_ps(out[2], zero, diagonal);
    out[3] = _mm256_blendv_ps(out[3], one, diagonal);
    out[4] = _mm256_blendv_ps(out[4], one, diagonal);
    out[5] = _mm256_blendv_ps(out[5], zero, diagonal);
    alignas(32) float tmp[6][8];
    // andnot zeroes all six outputs in degenerate lanes. The six planes go to aligned scratch so
    // they can be interleaved per pixel.
    for (int k = 0; k < 6; ++k) _mm256_store_ps(tmp[k], _mm256_andnot_ps(degenerate, out[k]));
    // Each pixel owns six consecutive floats, so pixel x starts at dst + 6x. The loop writes only
    // the valid lanes of a tail group.
    float* o = dst + x * 6;
    for (int i = 0; i < lanes; ++i)
      for (int k = 0; k < 6; ++k) o[i * 6 + k] = tmp[k][i];
  }
};

// R = (fmsub(mxx, myy, mxy*mxy) - k (mxx + myy)^2) * s', window means m = sums * (1/m^2).
struct Harris {
  float* dst;
  // With m = 1 the sums are already the means.
  float invArea;  // 1 / m^2 rounded to float; not applied for m = 1
  bool mean;
  float k, scale;
  void operator()(int64_t x, int lanes, __m256 a, __m256 b, __m256 c) const {
    // Example m = 3: each entry is multiplied by 1/9 here. scale was multiplied by 81 at setup,
    // and R is quadratic in the entries, so the two factors cancel apart from rounding.
    if (mean) {
      const __m256 inv = _mm256_set1_ps(invArea);
      a = _mm256_mul_ps(a, inv), b = _mm256_mul_ps(b, inv), c = _mm256_mul_ps(c, inv);
    }
    // fmsub computes a * c - b * b with a single rounding of a * c.
    const __m256 det = _mm256_fmsub_ps(a, c, _mm256_mul_ps(b, b));
    const __m256 t = _mm256_add_ps(a, c);
    // Example: a = c = 2, b = 0, k = 0.04 gives det = 4, t = 4 and R = 4 - 0.04 * 16 = 3.36, then
    // multiplied by scale.
    const __m256 r = _mm256_sub_ps(det, _mm256_mul_ps(_mm256_set1_ps(k), _mm256_mul_ps(t, t)));
    storeLanes(dst + x, lanes, _mm256_mul_ps(r, _mm256_set1_ps(scale)));
  }
};

// One Pipeline is built over the caller's buffer and produces the rows top to bottom. fin is a
// by-value copy, so retargeting its dst never touches the caller's object.
template <class K, class T, class Final>
void runPipeline(const T* src, ptrdiff_t srcStep, ptrdiff_t dstStep, const Geometry& g,
                 const BorderRule& srcRule, float value, const BorderRule& prodRule, uint8_t* buffer, Final fin) {
  Pipeline<K, T> p(src, srcStep, g, srcRule, value, prodRule, value, buffer);
  // Each row pointer is rebuilt from the row-0 pointer, so offsets never accumulate.
  float* base = fin.dst;
  for (int64_t y = 0; y < g.height; ++y) {
    // dstStep counts bytes, so the offset is added on a char pointer and then cast back.
    fin.dst = reinterpret_cast<float*>(reinterpret_cast<char*>(base) + y * dstStep);
    p.row(y, fin);
  }
}

// ---- eigen measures -----------------------------------------------------------------

constexpr int64_t eigenBufferBytes(int64_t width, int aperture, int avgWnd) {
  // Odd window sizes are centred. avgWnd 3 gives radius 1 and 5 gives 2, and aperture 3 or 5 gives
  // a mask radius of 1 or 2.
  const int r = avgWnd / 2;
  return bufferBytes(layoutFor(width, aperture / 2, r, r, r, r));
}

// Border of the eigen measures: <= 4095; types 1, 3, 5, 6 with any flags, any other type
// only with all four memory flags (then every pixel is read from memory).
constexpr OruStatus checkEigenBorder(uint32_t border) {
  // Border codes occupy at most twelve bits.
  if (border > 4095) return oruStatusBadBorder;
  const uint32_t type = border & kBorderTypeMask;
  if (type == oruBorderReplicate || type == oruBorderMirror || type == oruBorderNeutral || type == oruBorderConstant)
    return oruStatusOk;
  // Any other type passes only when every side is read from memory, so its rule is never applied.
  return (border & kBorderMemFlags) == kBorderMemFlags ? oruStatusOk : oruStatusBadBorder;
}

template <bool Vecs, class T>
OruStatus eigenEntry(const T* src, int32_t srcStep, float* dst, int32_t dstStep, RoiSize roi, uint32_t kernType,
                     int32_t aperture, int32_t avgWnd, uint32_t border, T borderValue, uint8_t* buffer) {
  ORU_CHECK(checkPointers(src, dst, buffer));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkStepFor<T>(roi.width, srcStep));
  // The required row length counts six four-byte values per pixel with vectors and one without.
  ORU_CHECK(checkStep(rowBytes(roi.width, Vecs ? 6 : 1, 4), dstStep));
  // Keeps every output row start on a float boundary.
  ORU_CHECK(checkStepMultiple(4, dstStep));
  if (kernType > 2) return oruStatusBadArgument;
  // Type 1 accepts only aperture 3. Types 0 and 2 accept 3 or 5.
  if (kernType == 1 ? aperture != 3 : (aperture != 3 && aperture != 5)) return oruStatusBadArgument;
  if (avgWnd != 3 && avgWnd != 5) return oruStatusBadArgument;
  ORU_CHECK(checkEigenBorder(border));

  // Pixels outside the ROI: the rule for source pixels of the derivatives and again for
  // the product planes of the window sums. On sides that exist in memory the products
  // are computed there instead. Neutral (5) has no neutral value for a derivative and
  // acts as the constant border with the caller's value.
  BorderRule rule = BorderRule::decode(border);
  const int r = avgWnd / 2;
  // On sides flagged as present in memory, products are computed for r real pixels beyond the ROI.
  // On the other sides the product planes get none and rely on the rule.
  Geometry g{roi.width, roi.height, aperture / 2, r, r, r, r,
             rule.memTop ? r : 0, rule.memBottom ? r : 0, rule.memLeft ? r : 0, rule.memRight ? r : 0};
  // The same converted value serves both the source border and the product border.
  const float value = float(borderValue);

  float scale = 1.0f / (aperture == 3 ? 4080.0f : 65280.0f);  // 1 / (255 * 2^(2*aperture - 2))
  // Applies only to kernel type 1.
  if (kernType == 1) scale *= 0.6125f;
  // The kernel object is used only for its type, which selects the Pipeline instantiation.
  auto go = [&](auto kernel) {
    using K = decltype(kernel);
    if constexpr (Vecs)
      runPipeline<K>(src, srcStep, dstStep, g, rule, value, rule, buffer, EigenVecs{dst, scale, kernType != 1});
    else
      runPipeline<K>(src, srcStep, dstStep, g, rule, value, rule, buffer, MinEigen{dst, 0.5f * scale});
  };
  // Kernel types 0 and 2 both take the x-derivative left minus right (sigma = -1).
  if (kernType == 1) go(Scharr3{});
  else if (aperture == 3) go(SobelNeg3{});
  else go(SobelNeg5{});
  return oruStatusOk;
}

// ---- Harris --------------------------------------------------------------------------

// Window of m pixels: m/2 before the centre, m-1-m/2 after (even m leans up and left).
constexpr int64_t harrisBufferBytes(int64_t width, int maskRadius, int64_t m) {
  // Example m = 4: two pixels before the centre and one after. m = 1 gives zero on both sides.
  const int64_t before = m / 2, after = m - 1 - m / 2;
  // layoutFor works in int; guard its inputs first.
  if (m > (int64_t(1) << 24) || width > (int64_t(1) << 30)) return INT64_MAX;
  return bufferBytes(layoutFor(width, maskRadius, int(before), int(after), int(before), int(after)));
}

template <class T>
OruStatus harrisEntry(const T* src, int32_t srcStep, float* dst, int32_t dstStep, RoiSize roi, int32_t filterType,
                      MaskSize mask, uint32_t avgWnd, float k, float scale, uint32_t border, T borderValue,
                      uint8_t* buffer) {
  ORU_CHECK(checkPointers(src, dst, buffer));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  // Types 5 and 8 accept only 3x3 masks; type 2 also accepts 5x5.
  if (filterType != 2 && filterType != 5 && filterType != 8) return oruStatusBadFilterType;
  if ((mask != oruMaskSize3x3 && mask != oruMaskSize5x5) || (mask == oruMaskSize5x5 && filterType != 2))
    return oruStatusBadMaskSize;
  ORU_CHECK(checkBorderFilter(border));
  // avgWnd is unsigned, so this only refuses 0.
  if (avgWnd < 1) return oruStatusBadArgument;
  // Steps shorter than a row (negative ones included) would read or write outside the
  // caller's images.
  ORU_CHECK(checkStepFor<T>(roi.width, srcStep));
  ORU_CHECK(checkStepFor<float>(roi.width, dstStep));
  // A window whose work buffer cannot be sized by the query is refused the same way.
  const int rd = mask == oruMaskSize5x5 ? 2 : 1;
  // The size check also refuses m above 2^24, so the int conversion of avgWnd below fits.
  ORU_CHECK(checkSizeResult(harrisBufferBytes(roi.width, rd, avgWnd)));

  const int m = int(avgWnd), before = m / 2, after = m - 1 - m / 2;
  // The window reads products around the ROI computed from bordered source pixels, so the
  // product planes extend by the window on every side.
  const Geometry g{roi.width, roi.height, rd, before, after, before, after, before, after, before, after};
  const BorderRule rule = BorderRule::decode(border);
  // Product planes never use a border rule. They are always computed from bordered source pixels.
  const BorderRule products = BorderRule::decode(oruBorderMemAll);
  // Computed in double because m^4 overflows integers for large windows. For m up to 2^24 it
  // reaches 2^96, which a double can hold.
  const float sp = float(double(scale) * double(m) * double(m) * double(m) * double(m));
  // The 64-bit product keeps m * m from overflowing int for m up to 2^24.
  const Harris fin{dst, 1.0f / float(int64_t(m) * m), m > 1, k, sp};
  const float value = float(borderValue);
  if (filterType == 5) runPipeline<Scharr3>(src, srcStep, dstStep, g, rule, value, products, buffer, fin);
  else if (filterType == 8) runPipeline<Central3>(src, srcStep, dstStep, g, rule, value, products, buffer, fin);
  else if (rd == 1) runPipeline<Sobel3>(src, srcStep, dstStep, g, rule, value, products, buffer, fin);
  else runPipeline<Sobel5>(src, srcStep, dstStep, g, rule, value, products, buffer, fin);
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::corner

using namespace oru;
using namespace oru::corner;

// Each use produces a Border variant and a plain variant. The plain variant is fixed to the
// replicate border with value zero.
#define ORU_EIGEN_ENTRIES(Name, Vecs, Suffix, T)                                                                 \
  ORU_EXPORT OruStatus Name##Border_##Suffix(const T* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,      \
                                             RoiSize roiSize, uint32_t kernType, int32_t apertureSize,           \
                                             int32_t avgWindow, BorderType borderType, T borderValue,            \
                                             Oru8u* pBuffer) {                                                   \
    return eigenEntry<Vecs>(pSrc, srcStep, pDst, dstStep, roiSize, kernType, apertureSize, avgWindow,           \
                            borderType, borderValue, pBuffer);                                                   \
  }                                                                                                              \
  ORU_EXPORT OruStatus Name##_##Suffix(const T* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,            \
                                       RoiSize roiSize, uint32_t kernType, int32_t apertureSize, int32_t avgWindow, \
                                       Oru8u* pBuffer) {                                                         \
    return eigenEntry<Vecs>(pSrc, srcStep, pDst, dstStep, roiSize, kernType, apertureSize, avgWindow,           \
                            oruBorderReplicate, T(0), pBuffer);                                                  \
  }

// Minimum eigenvalue and eigen values/vectors, each for 8-bit and 32-bit float sources.
ORU_EIGEN_ENTRIES(oruiMinEigenVal, false, 8u32f_C1R, Oru8u)
ORU_EIGEN_ENTRIES(oruiMinEigenVal, false, 32f_C1R, Oru32f)
ORU_EIGEN_ENTRIES(oruiEigenValsVecs, true, 8u32f_C1R, Oru8u)
ORU_EIGEN_ENTRIES(oruiEigenValsVecs, true, 32f_C1R, Oru32f)

static OruStatus eigenBufferSize(RoiSize roi, int32_t aperture, int32_t avgWnd, int32_t* size) {
  // The kernel type is not checked here, so aperture 5 is sized even though type 1 later refuses
  // it.
  ORU_CHECK(checkPointers(size));
  ORU_CHECK(checkRoi(roi));
  if (aperture != 3 && aperture != 5) return oruStatusBadArgument;
  if (avgWnd != 3 && avgWnd != 5) return oruStatusBadArgument;
  const int64_t bytes = eigenBufferBytes(roi.width, aperture, avgWnd);
  ORU_CHECK(checkSizeResult(bytes));
  *size = int32_t(bytes);
  return oruStatusOk;
}

// The size depends only on width, aperture and window, so both source types share one query.
ORU_EXPORT OruStatus oruiMinEigenValGetBufferSize_8u32f_C1R(RoiSize roiSize, int32_t apertureSize, int32_t avgWindow,
                                                            int32_t* pBufferSize) {
  return eigenBufferSize(roiSize, apertureSize, avgWindow, pBufferSize);
}
ORU_EXPORT OruStatus oruiMinEigenValGetBufferSize_32f_C1R(RoiSize roiSize, int32_t apertureSize, int32_t avgWindow,
                                                          int32_t* pBufferSize) {
  return eigenBufferSize(roiSize, apertureSize, avgWindow, pBufferSize);
}

ORU_EXPORT OruStatus oruiHarrisCorner_8u32f_C1R(const Oru8u* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                                RoiSize roiSize, int32_t filterType, MaskSize filterMask,
                                                uint32_t avgWndSize, Oru32f k, Oru32f scale, BorderType borderType,
                                                Oru8u borderValue, Oru8u* pBuffer) {
  return harrisEntry(pSrc, srcStep, pDst, dstStep, roiSize, filterType, filterMask, avgWndSize, k, scale, borderType,
                     borderValue, pBuffer);
}
ORU_EXPORT OruStatus oruiHarrisCorner_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                              RoiSize roiSize, int32_t filterType, MaskSize filterMask,
                                              uint32_t avgWndSize, Oru32f k, Oru32f scale, BorderType borderType,
                                              Oru32f borderValue, Oru8u* pBuffer) {
  return harrisEntry(pSrc, srcStep, pDst, dstStep, roiSize, filterType, filterMask, avgWndSize, k, scale, borderType,
                     borderValue, pBuffer);
}

ORU_EXPORT OruStatus oruiHarrisCornerGetBufferSize(RoiSize roiSize, MaskSize filterMask, uint32_t avgWndSize,
                                                   DataType dataType, int32_t numChannels, int32_t* pBufferSize) {
  ORU_CHECK(checkPointers(pBufferSize));
  ORU_CHECK(checkRoi(roiSize));
  if (filterMask != oruMaskSize3x3 && filterMask != oruMaskSize5x5) return oruStatusBadMaskSize;
  // The data type is validated but does not change the size, since harrisBufferBytes ignores it.
  ORU_CHECK((checkDataType<oruType8u, oruType32f>(dataType)));
  if (numChannels != 1) return oruStatusBadNumChannels;
  if (avgWndSize == 0) return oruStatusBadArgument;
  // The mask radius passed here matches the one harrisEntry uses, so the queried size equals the
  // size the call later checks.
  const int64_t bytes = harrisBufferBytes(roiSize.width, filterMask == oruMaskSize5x5 ? 2 : 1, avgWndSize);
  ORU_CHECK(checkSizeResult(bytes));
  *pBufferSize = int32_t(bytes);
  return oruStatusOk;
}

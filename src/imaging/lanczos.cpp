#include "imaging/lanczos.h"

#include "system/usable_cores.h"

#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

namespace quelvo {

namespace {

// Weights are fixed point with 14 fractional bits: a weight times a byte plus the sum of all
// taps stays far inside 32 bits, and every weight (|w| <= 1) fits an int16_t.
constexpr int PRECISION_BITS = 14;
constexpr int ONE = 1 << PRECISION_BITS;
constexpr int HALF = ONE / 2;
constexpr double LOBES = 3.0;

// Below this many multiply-adds a pass runs on the calling thread: starting threads would cost
// more than they save (the logo and login-page scalings are this small).
constexpr std::int64_t MIN_WORK_PER_THREAD = 1 << 20;

double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= LOBES)
        return 0.0;
    const double px = std::numbers::pi * x;
    return LOBES * std::sin(px) * std::sin(px / LOBES) / (px * px);
}

// For every output sample along one axis: the first source sample it reads and `taps`
// fixed-point weights. Every sample reads the same number of taps, so the window of a sample
// near an edge is shifted inwards and padded with zero weights; that keeps the inner loops free
// of bounds checks.
struct WeightTable {
    int taps = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weights;  // taps per output sample
};

WeightTable make_weights(int src_len, int dst_len) {
    const double scale = static_cast<double>(src_len) / dst_len;
    // Downscaling widens the kernel so that every source sample contributes (no aliasing).
    const double filter_scale = std::max(scale, 1.0);
    const double support = LOBES * filter_scale;

    // Window [lo, hi) of the source samples that output sample i reads.
    const auto window = [&](int i) {
        const double center = (i + 0.5) * scale;
        const int lo = std::max(0, static_cast<int>(std::floor(center - support + 0.5)));
        const int hi = std::min(src_len, static_cast<int>(std::floor(center + support + 0.5)));
        return std::pair{center, std::pair{lo, std::max(hi, lo + 1)}};
    };
    WeightTable table;
    for (int i = 0; i < dst_len; ++i) {
        const auto [lo, hi] = window(i).second;
        table.taps = std::max(table.taps, hi - lo);
    }
    table.first.resize(dst_len);
    table.weights.assign(static_cast<std::size_t>(dst_len) * table.taps, 0);

    std::vector<double> w(table.taps);
    for (int i = 0; i < dst_len; ++i) {
        const auto [center, range] = window(i);
        const auto [lo, hi] = range;
        const int first = std::clamp(lo, 0, src_len - table.taps);

        double sum = 0.0;
        for (int k = 0; k < table.taps; ++k) {
            const int j = first + k;
            w[k] = (j >= lo && j < hi) ? lanczos3((j + 0.5 - center) / filter_scale) : 0.0;
            sum += w[k];
        }
        // Normalise so that the fixed-point weights add up to exactly ONE: a flat area then
        // stays exactly flat. The rounding remainder goes to the largest weight.
        std::int16_t* out = &table.weights[static_cast<std::size_t>(i) * table.taps];
        int fixed_sum = 0;
        int largest = 0;
        for (int k = 0; k < table.taps; ++k) {
            out[k] = static_cast<std::int16_t>(std::lround(w[k] / sum * ONE));
            fixed_sum += out[k];
            if (out[k] > out[largest])
                largest = k;
        }
        out[largest] = static_cast<std::int16_t>(out[largest] + (ONE - fixed_sum));
        table.first[i] = first;
    }
    return table;
}

inline std::uint8_t clamp_byte(int acc) {
    return static_cast<std::uint8_t>(std::clamp(acc >> PRECISION_BITS, 0, 255));
}

// Runs body(begin, end) over [0, count) split into contiguous ranges, one per thread.
// Returns false when a range failed (out of memory); the other ranges still run to the end.
bool parallel_ranges(int count, std::int64_t work, const std::function<void(int, int)>& body) {
    std::atomic<bool> ok = true;
    const auto guarded = [&](int begin, int end) {
        try {
            body(begin, end);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    };
    const int cores = static_cast<int>(usable_cores());
    const auto by_work = static_cast<int>(std::max<std::int64_t>(1, work / MIN_WORK_PER_THREAD));
    const int threads = std::min({cores, by_work, count});
    std::vector<std::thread> pool;
    if (threads > 1)
        pool.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) {
        const int begin = count * t / threads;
        const int end = count * (t + 1) / threads;
        try {
            pool.emplace_back(guarded, begin, end);
        } catch (const std::system_error&) {
            guarded(begin, end);  // no thread to be had: do this range here
        }
    }
    guarded(0, count / std::max(threads, 1));
    for (auto& thread : pool)
        thread.join();
    return ok;
}

// On x86-64 Linux both passes are also built for AVX2 and the loader picks the build that the
// processor runs; elsewhere the baseline build is the only one.
#if defined(__x86_64__) && defined(__linux__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define QUELVO_SIMD_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef QUELVO_SIMD_CLONES
#define QUELVO_SIMD_CLONES
#endif

struct Plane {
    std::uint8_t* bits;
    std::size_t stride;
};

// acc[i] += weight * in[i] over a fixed number of bytes. The fixed count and the 16-bit
// operands let the compiler turn this into widening SIMD multiplies.
template <int N>
inline void multiply_add(int* acc, const std::uint8_t* in, std::int16_t weight) {
    for (int i = 0; i < N; ++i)
        acc[i] += weight * static_cast<std::int16_t>(in[i]);
}

// Horizontal pass. Rows are taken BLOCK at a time and interleaved column by column, so that
// one output pixel of all BLOCK rows is a weighted sum of contiguous runs of BLOCK pixels:
// the same vectorisable kernel as the vertical pass, without transposing the whole image.
constexpr int BLOCK = 8;
constexpr int LANES = BLOCK * 4;

QUELVO_SIMD_CLONES void scale_rows(const std::uint8_t* src, std::size_t src_stride, int src_width,
                                   const WeightTable& table, Plane mid, int row_begin,
                                   int row_end) {
    const int taps = table.taps;
    const int width = static_cast<int>(table.first.size());
    for (int y = row_begin; y < row_end; ++y)  // the padding the vertical pass reads past a row
        std::fill(mid.bits + y * mid.stride + width * 4, mid.bits + (y + 1) * mid.stride, 0);
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(src_width) * BLOCK);
    alignas(64) int acc[LANES];
    for (int y0 = row_begin; y0 < row_end; y0 += BLOCK) {
        const int rows = std::min(BLOCK, row_end - y0);
        for (int r = 0; r < BLOCK; ++r) {
            // A short last block repeats its last row; those results are not stored.
            const auto* line = reinterpret_cast<const std::uint32_t*>(
                src + (y0 + std::min(r, rows - 1)) * src_stride);
            for (int x = 0; x < src_width; ++x)
                columns[static_cast<std::size_t>(x) * BLOCK + r] = line[x];
        }
        const auto* interleaved = reinterpret_cast<const std::uint8_t*>(columns.data());
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* in = interleaved + static_cast<std::size_t>(table.first[x]) * LANES;
            const std::int16_t* w = &table.weights[static_cast<std::size_t>(x) * taps];
            std::fill_n(acc, LANES, HALF);
            for (int k = 0; k < taps; ++k)
                multiply_add<LANES>(acc, in + k * LANES, w[k]);
            for (int r = 0; r < rows; ++r) {
                std::uint8_t* out = mid.bits + (y0 + r) * mid.stride + x * 4;
                for (int c = 0; c < 4; ++c)
                    out[c] = clamp_byte(acc[r * 4 + c]);
            }
        }
    }
}

// Vertical pass: each output row is a weighted sum of whole intermediate rows, taken in
// chunks of CHUNK bytes so the accumulators stay in L1. The intermediate rows are padded to a
// multiple of CHUNK, so every chunk is read in full and only the stored part is trimmed.
constexpr int CHUNK = 256;

QUELVO_SIMD_CLONES void scale_columns(const Plane mid, const WeightTable& table, Plane dst,
                                      int row_bytes, int row_begin, int row_end) {
    const int taps = table.taps;
    const int alpha = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    alignas(64) int acc[CHUNK];
    for (int y = row_begin; y < row_end; ++y) {
        const std::uint8_t* rows = mid.bits + table.first[y] * mid.stride;
        const std::int16_t* w = &table.weights[static_cast<std::size_t>(y) * taps];
        std::uint8_t* out = dst.bits + y * dst.stride;
        for (int offset = 0; offset < row_bytes; offset += CHUNK) {
            std::fill_n(acc, CHUNK, HALF);
            for (int k = 0; k < taps; ++k)
                multiply_add<CHUNK>(acc, rows + k * mid.stride + offset, w[k]);
            const int n = std::min(CHUNK, row_bytes - offset);
            std::uint8_t* o = out + offset;
            for (int i = 0; i < n; ++i)
                o[i] = clamp_byte(acc[i]);
            // Ringing can push a colour above its alpha, which premultiplied pixels forbid.
            for (int i = 0; i < n; i += 4) {
                const std::uint8_t a = o[i + alpha];
                for (int c = 0; c < 4; ++c)
                    o[i + c] = std::min(o[i + c], a);
            }
        }
    }
}

}  // namespace

QImage lanczos3_scale(const QImage& source, QSize target) {
    if (source.isNull() || target.isEmpty())
        return {};
    // Premultiplied alpha: a transparent pixel adds no colour, so edges do not darken. An
    // opaque RGB32 image (what JPEG decodes to) already has that layout, alpha 0xff.
    const QImage src = source.format() == QImage::Format_RGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage dst(target, QImage::Format_ARGB32_Premultiplied);
    if (src.isNull() || dst.isNull())
        return {};
    try {
        const WeightTable horizontal = make_weights(src.width(), target.width());
        const WeightTable vertical = make_weights(src.height(), target.height());
        const int row_bytes = target.width() * 4;
        const auto mid_stride = static_cast<std::size_t>((row_bytes + CHUNK - 1) / CHUNK * CHUNK);
        // Left uninitialised: the threads of the horizontal pass write (and so first touch) it.
        const std::unique_ptr<std::uint8_t[]> mid(new std::uint8_t[mid_stride * src.height()]);

        const std::int64_t work_h =
            static_cast<std::int64_t>(row_bytes) * src.height() * horizontal.taps;
        const std::uint8_t* src_bits = src.constBits();
        const auto src_stride = static_cast<std::size_t>(src.bytesPerLine());
        const bool rows_done = parallel_ranges(src.height(), work_h, [&](int begin, int end) {
            scale_rows(src_bits, src_stride, src.width(), horizontal, {mid.get(), mid_stride},
                       begin, end);
        });
        const std::int64_t work_v =
            static_cast<std::int64_t>(row_bytes) * target.height() * vertical.taps;
        // bits() detaches once here, so the threads below only write through a plain pointer.
        const Plane out{dst.bits(), static_cast<std::size_t>(dst.bytesPerLine())};
        if (!rows_done)
            return {};
        parallel_ranges(target.height(), work_v, [&](int begin, int end) {
            scale_columns({mid.get(), mid_stride}, vertical, out, row_bytes, begin, end);
        });
    } catch (const std::bad_alloc&) {
        return {};
    }
    return dst;
}

}  // namespace quelvo

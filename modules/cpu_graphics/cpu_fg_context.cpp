/*
 * Draws by computing pixels on the calling thread and writing them into the CpuImage that each
 * texture's resource points to. A caller allocates textures, binds them to slots, calls beginPass,
 * sets uniforms on a program and then draws; bindings, viewport and scissor stay in the object and
 * are read at the moment of each draw. Most drawing goes through shadeOutputs, which asks drawSpan
 * which pixels to touch and calls a shading function for each one. Crossfades of equal sizes and
 * frames that are only scaled and moved take faster paths that bypass it. Once abandoned_ is set,
 * these paths return early.
 */
#include "cpu_fg_context.h"

#include "cpu_hw_frame.h"

#include "glimvane/graphics/fg_texture.h"
#include "glimvane/graphics/frame_draw_parameters.h"
#include "glimvane/util/malloc_allocator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tessarine {

namespace {

enum class Shader { blit, crossfade, dip };

using Vec4 = std::array<float, 4>;

// Weight 0 gives a and weight 1 gives b. The result stays in floats, 0 to 255 per channel, and is
// rounded only when shadeOutputs stores it.
void mix(const float a[4], const float b[4], float weight, float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = a[c] + (b[c] - a[c]) * weight;
}

// Built for AVX2 too, chosen by the loader; not under ThreadSanitizer, whose runtime starts
// after the loader has chosen.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define BLEND_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define BLEND_LOOP
#endif

// out = a + (b - a) x weight, rounded; weight 0 to 1 keeps every value within 0..255, so
// adding one half and truncating rounds.
BLEND_LOOP void blendBytes(const uint8_t* a, const uint8_t* b, float weight, uint8_t* out,
                           size_t count) {
    // For example 100 and 200 at weight 0.25 give 125.5 before truncation, stored as 125. There is
    // no clamp here, so the caller must keep weight within 0 to 1.
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(float(a[i]) + (float(b[i]) - float(a[i])) * weight + 0.5f);
}

// Transparent black for an unbound or virtual input.
void sampleInput(const CpuImage* input, float u, float v, float out[4]) {
    // An image allocated after abandon() has no pixels, and sampleLinear needs at least one, so
    // the empty case must be caught before sampling.
    if (!input || input->empty()) {
        std::fill(out, out + 4, 0.0f);
        return;
    }
    input->sampleLinear(u * float(input->width), v * float(input->height), out);
}

} // namespace

// One program's shader and the uniform values set on it so far. Values stay as the caller gave
// them; draw does the clamping and the scaling to bytes.
struct CpuFGContext::CpuProgram {
    Shader shader = Shader::blit;
    std::map<std::string, Vec4> uniforms;
    std::map<std::string, std::array<float, 9>> matrices;

    // A uniform that was never set reads as four zeros, so a crossfade or dip without uCustom
    // shows input 0.
    Vec4 uniform(const std::string& name) const {
        auto found = uniforms.find(name);
        return found == uniforms.end() ? Vec4{} : found->second;
    }
};

// The constructor and destructor are defined here because the map holds unique_ptr<CpuProgram>,
// and destroying one needs the complete type, which the header only declares.
CpuFGContext::CpuFGContext() = default;
CpuFGContext::~CpuFGContext() = default;

CpuImage* CpuFGContext::image(const FGTexture* texture) {
    // The cast relies on resource having been set by allocateTexture, which stores nothing but a
    // CpuImage there.
    return texture ? static_cast<CpuImage*>(texture->resource) : nullptr;
}

FGContext::Program CpuFGContext::getProgram(const std::string& vertexShader,
                                            const std::string& fragmentShader) {
    // A pair of shaders that is not known gives null, which setUniform, setUniformMatrix and draw
    // all ignore.
    if (vertexShader != "blit.vert")
        return nullptr;
    Shader shader;
    if (fragmentShader == "blit.frag")
        shader = Shader::blit;
    else if (fragmentShader == "crossfade.frag")
        shader = Shader::crossfade;
    else if (fragmentShader == "dip.frag")
        shader = Shader::dip;
    else
        return nullptr;
    // Callers that ask for the same pair share one program, and therefore its uniforms. The object
    // sits behind a unique_ptr, so the handle stays valid while other programs are added or
    // erased.
    std::unique_ptr<CpuProgram>& program = programs_[{vertexShader, fragmentShader}];
    if (!program) {
        program = std::make_unique<CpuProgram>();
        program->shader = shader;
    }
    return program.get();
}

void CpuFGContext::releaseProgram(Program program) {
    // The handle is found by address, and one that is not in the map is ignored. Erasing it ends
    // the program for everyone who asked for the same pair; the next getProgram makes a new one
    // without uniforms.
    for (auto it = programs_.begin(); it != programs_.end(); ++it) {
        if (it->second.get() == program) {
            programs_.erase(it);
            return;
        }
    }
}

void CpuFGContext::setUniformInt(Program program, const std::string& name, int value) {
    // Integers share the float storage and land in x, so values beyond 2^24 may lose their lowest
    // bits.
    setUniform(program, name, float(value), 0.0f, 0.0f, 0.0f);
}

void CpuFGContext::setUniform(Program program, const std::string& name, float x, float y,
                              float z, float w) {
    // A value lasts until it is set again or the program is released; beginPass does not reset it.
    if (program)
        static_cast<CpuProgram*>(program)->uniforms[name] = {x, y, z, w};
}

void CpuFGContext::setUniformMatrix(Program program, const std::string& name,
                                    const float* columns) {
    if (!program || !columns)
        return;
    // All nine floats are copied, so the caller's array need not outlive the call.
    std::array<float, 9>& matrix = static_cast<CpuProgram*>(program)->matrices[name];
    std::copy(columns, columns + 9, matrix.begin());
}

void CpuFGContext::allocateTexture(FGTexture* texture) {
    // A texture that already has pixels keeps them, so a repeated call neither leaks an image nor
    // counts the texture twice.
    if (!texture || texture->resource)
        return;
    // After abandon() the texture still gets an image, only an empty one, so that releaseTexture
    // and the live count work the same way in both cases.
    texture->resource =
        abandoned_ ? new CpuImage(0, 0) : new CpuImage(texture->width, texture->height);
    ++liveTextures_;
}

void CpuFGContext::releaseTexture(FGTexture* texture) {
    if (!texture || !texture->resource)
        return;
    // The image is deleted before resource is cleared, since image() reads that field. The null
    // left behind makes a second release do nothing.
    delete image(texture);
    texture->resource = nullptr;
    --liveTextures_;
}

void CpuFGContext::uploadTexture(FGTexture* texture, const void* pixels, int width,
                                 int height) {
    // The texture keeps the size it was allocated with, and a picture of another size is resampled
    // to fit. The caller must supply width x height x 4 bytes, with no padding between rows.
    CpuImage* target = image(texture);
    if (!target || !pixels || abandoned_)
        return;
    *target = resampled(CpuImage(width, height, static_cast<const uint8_t*>(pixels)),
                        target->width, target->height);
}

void CpuFGContext::copyTexture(FGTexture* source, FGTexture* destination) {
    const CpuImage* from = image(source);
    CpuImage* to = image(destination);
    // The destination keeps its own size, so the copy scales when the two differ. Copying a
    // texture onto itself is skipped, as it would change nothing.
    if (from && to && from != to && !abandoned_)
        *to = resampled(*from, to->width, to->height);
}

void CpuFGContext::bindInput(int slot, FGTexture* texture) {
    // Only the texture pointer is kept, and its image is looked up at draw time. The binding stays
    // until the slot is bound again, across passes too; binding null clears it, and slots outside
    // 0 to 3 are ignored.
    if (slot >= 0 && slot < 4)
        inputs_[slot] = texture;
}

void CpuFGContext::bindOutput(int slot, FGTexture* texture) {
    if (slot >= 0 && slot < 4)
        outputs_[slot] = texture;
}

void CpuFGContext::beginPass(FGPass*) {
    // Reads output 0 as it is bound now, so outputs have to be bound before this call. Binding
    // another output later does not move the viewport.
    const CpuImage* output = image(outputs_[0]);
    viewport_ = output ? ViewportRect{0, 0, output->width, output->height} : ViewportRect{};
    scissorOn_ = false;
}

void CpuFGContext::setViewport(int x, int y, int width, int height) {
    viewport_ = {x, y, width, height};
}

void CpuFGContext::setScissor(int x, int y, int width, int height) {
    scissor_ = {x, y, width, height};
    // A scissor without area switches clipping off; it does not clip everything away.
    scissorOn_ = width > 0 && height > 0;
}

CpuFGContext::Span CpuFGContext::drawSpan(const CpuImage& output) const {
    Span span;
    // An empty viewport yields an empty span, which also keeps shadeOutputs and axisSamples from
    // dividing by a zero extent.
    if (viewport_.width <= 0 || viewport_.height <= 0)
        return span;
    // A viewport may reach past the image. With x -20 and width 50 on an output 100 wide, the span
    // is 0 to 30. The far edges are added in 64 bits because x plus width can exceed an int.
    span.x0 = std::max(viewport_.x, 0);
    span.y0 = std::max(viewport_.y, 0);
    span.x1 = int(std::min<int64_t>(int64_t(viewport_.x) + viewport_.width, output.width));
    span.y1 = int(std::min<int64_t>(int64_t(viewport_.y) + viewport_.height, output.height));
    if (scissorOn_) {
        // The scissor is in output pixels, like the viewport and not relative to it, and can only
        // shrink the span. If the two do not overlap, x0 reaches x1 or y0 reaches y1 and the span
        // counts as empty.
        span.x0 = std::max(span.x0, scissor_.x);
        span.y0 = std::max(span.y0, scissor_.y);
        span.x1 = int(std::min<int64_t>(span.x1, int64_t(scissor_.x) + scissor_.width));
        span.y1 = int(std::min<int64_t>(span.y1, int64_t(scissor_.y) + scissor_.height));
    }
    return span;
}

// The colour that shade returns replaces the stored pixel, alpha included; nothing is blended with
// what was there.
template <typename Shade>
void CpuFGContext::shadeOutputs(Shade&& shade) {
    if (abandoned_)
        return;
    for (FGTexture* texture : outputs_) {
        CpuImage* output = image(texture);
        if (!output)
            continue;
        const Span span = drawSpan(*output);
        if (span.empty())
            continue;
        for (int y = span.y0; y < span.y1; ++y) {
            // Coordinates are relative to the full viewport, not the clipped span, so clipping
            // hides part of the picture without shifting or stretching it. With a viewport at x
            // -20 and width 50, pixel 0 has u = 20.5 / 50 = 0.41.
            const float v = (float(y) + 0.5f - float(viewport_.y)) / float(viewport_.height);
            uint8_t* row = output->row(y);
            for (int x = span.x0; x < span.x1; ++x) {
                const float u = (float(x) + 0.5f - float(viewport_.x)) / float(viewport_.width);
                float colour[4];
                shade(u, v, colour);
                for (int c = 0; c < 4; ++c)
                    row[x * 4 + c] = toByte(colour[c]);
            }
        }
    }
}

// The common case of a transition: both inputs and every output the size of the viewport,
// which covers them whole.
bool CpuFGContext::crossfadeInPlace(float weight) {
    const CpuImage* first = image(inputs_[0]);
    const CpuImage* second = image(inputs_[1]);
    // Returning false means that nothing was written, and draw then takes the per-pixel path. That
    // path also handles missing inputs, which read as transparent black.
    if (!first || !second || scissorOn_ || viewport_.x != 0 || viewport_.y != 0)
        return false;
    const int width = viewport_.width;
    const int height = viewport_.height;
    auto sized = [&](const CpuImage* picture) {
        return picture->width == width && picture->height == height;
    };
    if (!sized(first) || !sized(second))
        return false;
    // Every output is checked before the first one is written, so a refusal never leaves some of
    // them drawn. An output that is also an input is refused, because writing it would change the
    // source for the outputs after it.
    for (FGTexture* texture : outputs_) {
        const CpuImage* output = image(texture);
        if (output && (!sized(output) || output == first || output == second))
            return false;
    }
    const float w = std::clamp(weight, 0.0f, 1.0f);
    // Sizes are equal and rows have no padding, so the whole picture can be blended as one run of
    // bytes.
    const size_t count = first->pixels.size();
    const uint8_t* a = first->pixels.data();
    const uint8_t* b = second->pixels.data();
    for (FGTexture* texture : outputs_) {
        CpuImage* output = image(texture);
        if (!output)
            continue;
        blendBytes(a, b, w, output->pixels.data(), count);
    }
    return true;
}

void CpuFGContext::draw(Program handle) {
    if (!handle || abandoned_)
        return;
    const CpuProgram& program = *static_cast<CpuProgram*>(handle);
    const CpuImage* first = image(inputs_[0]);
    const CpuImage* second = image(inputs_[1]);
    // The clamp keeps both the crossfade weight and the two dip weights within 0 to 1.
    const float progress = std::clamp(program.uniform("uCustom")[0], 0.0f, 1.0f);
    switch (program.shader) {
    case Shader::blit:
        shadeOutputs([&](float u, float v, float out[4]) { sampleInput(first, u, v, out); });
        return;
    case Shader::crossfade:
        if (crossfadeInPlace(progress))
            return;
        shadeOutputs([&](float u, float v, float out[4]) {
            float a[4], b[4];
            sampleInput(first, u, v, a);
            sampleInput(second, u, v, b);
            mix(a, b, progress, out);
        });
        return;
    case Shader::dip: {
        const Vec4 background = program.uniform("uBackground");
        // The uniform holds channels from 0 to 1, while sampled pixels run from 0 to 255; both
        // must be on the same scale before mixing.
        const float colour[4] = {background[0] * 255.0f, background[1] * 255.0f,
                                 background[2] * 255.0f, background[3] * 255.0f};
        shadeOutputs([&](float u, float v, float out[4]) {
            float picture[4];
            // Progress 0.25 mixes input 0 and the colour half and half, 0.5 gives the plain
            // colour, and 0.75 mixes the colour and input 1 half and half.
            if (progress < 0.5f) {
                sampleInput(first, u, v, picture);
                mix(picture, colour, progress * 2.0f, out);
            } else {
                sampleInput(second, u, v, picture);
                mix(colour, picture, progress * 2.0f - 1.0f, out);
            }
        });
        return;
    }
    }
}

void CpuFGContext::drawTexture(FGTexture* texture, int x, int y, int width, int height) {
    const CpuImage* source = image(texture);
    // The rectangle is used as a temporary viewport, so the texture is stretched over it and the
    // scissor still applies. The pass's viewport is put back for later draws.
    const ViewportRect saved = viewport_;
    viewport_ = {x, y, width, height};
    shadeOutputs([&](float u, float v, float out[4]) { sampleInput(source, u, v, out); });
    viewport_ = saved;
}

// The same arithmetic as the per-pixel sampling (CpuImage::sampleLinear, sampleNearest), so
// that both draw the same bytes.
void CpuFGContext::axisSamples(std::vector<AxisSample>& samples, int begin, int end, float origin,
                               float extent, float scale, float offset, int size, bool linear) {
    // The vector keeps its capacity between draws. Nearest sampling leaves old values in second
    // and weight, which only the linear path reads.
    samples.resize(size_t(end - begin));
    for (int i = begin; i < end; ++i) {
        const float place = (float(i) + 0.5f - origin) / extent;
        // The other axis's term of the transform is zero here, which changes no sum.
        const float at = scale * place + offset;
        AxisSample& sample = samples[size_t(i - begin)];
        // A NaN position fails both comparisons and so counts as outside.
        sample.inside = at >= 0.0f && at <= 1.0f;
        const float pixel = at * float(size);
        if (linear) {
            // With a picture 2 wide stretched over 4 output pixels, pixel 1 lies at 0.75, so f is
            // 0.25 and it takes three quarters of source pixel 0 and one quarter of pixel 1. Pixel
            // 0 lies at 0.25, f is -0.25, and both neighbours clamp to source pixel 0.
            const float f = pixel - 0.5f;
            const float f0 = std::floor(f);
            sample.weight = f - f0;
            sample.first = std::clamp(int(f0), 0, size - 1);
            sample.second = std::clamp(int(f0) + 1, 0, size - 1);
        } else {
            // A position of exactly 1 still counts as inside and gives pixel equal to size, which
            // the clamp brings back to the last one.
            sample.first = std::clamp(int(std::floor(pixel)), 0, size - 1);
        }
    }
}

bool CpuFGContext::drawAxisAligned(const CpuImage& picture, const float* m,
                                   const float background[4], bool linear) {
    // These two terms make a column depend on y or a row on x. Unless both are exactly zero, rows
    // and columns cannot be sampled separately.
    if (m[1] != 0.0f || m[3] != 0.0f)
        return false;
    uint8_t backgroundBytes[4];
    for (int c = 0; c < 4; ++c)
        backgroundBytes[c] = toByte(background[c]);
    for (FGTexture* texture : outputs_) {
        // Abandoning is noticed between outputs. True is returned so that drawHWFrame does not
        // start the per-pixel path.
        if (abandoned_)
            return true;
        CpuImage* output = image(texture);
        if (!output)
            continue;
        const Span span = drawSpan(*output);
        if (span.empty())
            continue;
        axisSamples(columns_, span.x0, span.x1, float(viewport_.x), float(viewport_.width), m[0],
                    m[6], picture.width, linear);
        axisSamples(rows_, span.y0, span.y1, float(viewport_.y), float(viewport_.height), m[4],
                    m[7], picture.height, linear);
        // Linear: each column's blend along the row, of the upper and of the lower source row,
        // is worked out once for every run of output rows between the same two source rows.
        const size_t count = columns_.size();
        // Source rows are clamped to 0 or more, so -1 matches none and the first row inside the
        // picture always fills the buffers. They start afresh for each output, whose columns may
        // differ.
        int upperRow = -1;
        int lowerRow = -1;
        for (int y = span.y0; y < span.y1; ++y) {
            const AxisSample& row = rows_[size_t(y - span.y0)];
            uint8_t* out = output->row(y) + size_t(span.x0) * 4;
            if (!row.inside) {
                for (size_t i = 0; i < count; ++i, out += 4)
                    std::copy(backgroundBytes, backgroundBytes + 4, out);
                continue;
            }
            const uint8_t* top = picture.row(row.first);
            if (!linear) {
                for (size_t i = 0; i < count; ++i, out += 4) {
                    const AxisSample& column = columns_[i];
                    const uint8_t* from =
                        column.inside ? top + size_t(column.first) * 4 : backgroundBytes;
                    std::copy(from, from + 4, out);
                }
                continue;
            }
            // When 100 source rows are stretched over 400, about four output rows share each pair,
            // and only the vertical blend is repeated for them.
            if (row.first != upperRow || row.second != lowerRow) {
                upperRow = row.first;
                lowerRow = row.second;
                const uint8_t* bottom = picture.row(row.second);
                upper_.resize(count * 4);
                lower_.resize(count * 4);
                for (size_t i = 0; i < count; ++i) {
                    // Columns outside the picture are blended too; their indices are clamped, so
                    // the reads stay in range, and the loop below ignores the result.
                    const AxisSample& column = columns_[i];
                    const uint8_t* a = top + size_t(column.first) * 4;
                    const uint8_t* b = top + size_t(column.second) * 4;
                    const uint8_t* c = bottom + size_t(column.first) * 4;
                    const uint8_t* d = bottom + size_t(column.second) * 4;
                    for (int k = 0; k < 4; ++k) {
                        upper_[i * 4 + k] =
                            float(a[k]) + (float(b[k]) - float(a[k])) * column.weight;
                        lower_[i * 4 + k] =
                            float(c[k]) + (float(d[k]) - float(c[k])) * column.weight;
                    }
                }
            }
            const float weight = row.weight;
            for (size_t i = 0; i < count; ++i, out += 4) {
                if (!columns_[i].inside) {
                    std::copy(backgroundBytes, backgroundBytes + 4, out);
                    continue;
                }
                const float* upper = &upper_[i * 4];
                const float* lower = &lower_[i * 4];
                for (int k = 0; k < 4; ++k)
                    out[k] = toByte(upper[k] + (lower[k] - upper[k]) * weight);
            }
        }
    }
    return true;
}

void CpuFGContext::drawHWFrame(HWFrame* frame, const FrameDrawParameters* parameters) {
    const CpuImage* picture = cpuHWFramePicture(frame);
    if (!picture || picture->empty() || !parameters)
        return;
    const float* m = parameters->transform;
    const Color& bg = parameters->backgroundColor;
    const float background[4] = {bg.r * 255.0f, bg.g * 255.0f, bg.b * 255.0f, bg.a * 255.0f};
    const bool linear = parameters->scaling != 0;
    if (abandoned_)
        return;
    // Every frame of every player goes through here: a picture that is only scaled and moved
    // (the usual one) is sampled by rows and columns, not pixel by pixel.
    if (drawAxisAligned(*picture, m, background, linear))
        return;
    const float width = float(picture->width);
    const float height = float(picture->height);
    shadeOutputs([&](float u, float v, float out[4]) {
        // The transform is stored by columns: m[0] and m[1] belong to u, m[3] and m[4] to v, and
        // m[6] and m[7] are the offset. It maps a place in the viewport to a place in the picture,
        // both from 0 to 1.
        const float s = m[0] * u + m[3] * v + m[6];
        const float t = m[1] * u + m[4] * v + m[7];
        // Written as a negated test so that NaN coordinates take the background and never reach
        // the sampler.
        if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f)) {
            std::copy(background, background + 4, out);
            return;
        }
        if (linear)
            picture->sampleLinear(s * width, t * height, out);
        else
            picture->sampleNearest(s * width, t * height, out);
    });
}

void CpuFGContext::clear(float red, float green, float blue, float alpha) {
    const float colour[4] = {red * 255.0f, green * 255.0f, blue * 255.0f, alpha * 255.0f};
    // Runs as an ordinary draw, so only the part of each output inside the viewport and scissor is
    // filled.
    shadeOutputs([&](float, float, float out[4]) { std::copy(colour, colour + 4, out); });
}

void CpuFGContext::readTexture(FGTexture* texture, int width, int height, FGReadback& state) {
    // Cleared first, so every early return leaves an empty result and not the previous picture.
    state = FGReadback{};
    const CpuImage* source = image(texture);
    if (!source || width <= 0 || height <= 0 || abandoned_)
        return;
    const CpuImage copy = resampled(*source, width, height);
    const size_t size = copy.pixels.size();
    state.width = width;
    state.height = height;
    for (auto kept = readbacks_.begin(); kept != readbacks_.end(); ++kept) {
        // Sizes are compared first, which keeps memcmp within both buffers. Pictures of different
        // shape but equal bytes may share a buffer, since width and height live in state.
        if ((*kept)->size != size || std::memcmp((*kept)->data, copy.pixels.data(), size) != 0)
            continue;
        // Taken before the rotate, after which kept refers to another entry. The rotate moves the
        // match to the front, so a picture that keeps coming back is not the one dropped.
        state.pixels = *kept;
        std::rotate(readbacks_.begin(), kept, kept + 1);
        return;
    }
    Ref<Buffer> buffer = MallocAllocator::get()->alloc(size, 0);
    if (!buffer) {
        state = FGReadback{};
        return;
    }
    std::memcpy(buffer->data, copy.pixels.data(), size);
    state.pixels = buffer;
    readbacks_.push_front(buffer);
    if (readbacks_.size() > kSharedReadbacks)
        readbacks_.pop_back();
}

Ref<Buffer> CpuFGContext::takeReadback(FGReadback& state) {
    // The buffer moves out and state is reset whole, so its size does not linger without pixels.
    Ref<Buffer> pixels = std::move(state.pixels);
    state = FGReadback{};
    return pixels;
}

// Drawing is finished when each call returns, so there is no queue to flush or wait for.
void CpuFGContext::invalidateTexture(FGTexture*) {}
void CpuFGContext::flush() {}
void CpuFGContext::finish() {}

} // namespace tessarine

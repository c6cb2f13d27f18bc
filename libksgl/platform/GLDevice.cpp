#include "platform/GLDevice.h"

#include <GL/glx.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/KSAssert.h"

#ifdef QM_KEEP_GL_DRIVER_LOADED
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>
#endif

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_UNSIGNED_INT_8_8_8_8_REV
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#endif

namespace {
bool nonPowerOfTwoTextures();

using CopySubBufferFunction = void (*)(Display*, GLXDrawable, int, int, int, int);

// A software OpenGL driver (Mesa's llvmpipe) sorts every frame's triangles into blocks of heap memory and
// frees them when the frame is done; its buffers of vertices come and go too. With glibc's defaults, each
// frame's frees hand the top of the heap (and every block of 128 KiB or more) back to the system and the
// next frame takes them again, a page fault for every 4 KiB: some 2,000 a second in a level with a hint
// showing, a quarter of the game's processor time. Freed memory up to these sizes stays in the heap for
// the next frame instead.
constexpr int kKeptFreeHeap = 64 << 20;
constexpr int kLargestHeapBlock = 16 << 20;

void keepFreedHeap() {
#ifdef __GLIBC__
    static const bool kept =
        mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1 && mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap) == 1;
    (void)kept;
#endif
}

bool hasExtension(const char* list, const char* name) {
    const std::size_t length = std::strlen(name);
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}
#ifdef QM_KEEP_GL_DRIVER_LOADED
// Sanitized builds: the OpenGL libraries and the driver stay loaded to the end of the process (SDL
// unloads them when it quits), so that the leak checker at exit can name the library of the memory the
// driver keeps for its lifetime, which is suppressed by library name.
void keepDriverLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            for (const char* part : {"libGL", "_dri.so", "libgallium", "libglapi", "libLLVM"}) {
                if (name.find(part) != std::string::npos) {
                    static_cast<std::vector<std::string>*>(found)->push_back(name);
                    break;
                }
            }
            return 0;
        },
        &names);
    for (const std::string& name : names) {
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
#endif
} // namespace

GLDevice::GLDevice() = default;

GLDevice::~GLDevice() {
    if (surface != nullptr && frame_copy != 0) {
        glDeleteTextures(1, &frame_copy);
    }
    if (surface != nullptr) {
        for (auto& [handle, texture] : textures) {
            glDeleteTextures(1, &texture.name);
        }
    }
}

bool GLDevice::setVideoMode(int width, int height, bool fullscreen) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_OPENGL | (fullscreen ? SDL_FULLSCREEN : 0u);
    SDL_Surface* mode = SDL_SetVideoMode(width, height, 32, flags);
    if (mode == nullptr || glGetString(GL_RENDERER) == nullptr) {
        return false;
    }
    surface = mode;
    keepFreedHeap();
#ifdef QM_KEEP_GL_DRIVER_LOADED
    keepDriverLoaded();
#endif
    // The copy of the last frame belonged to the old mode (and perhaps to the old context).
    frame_copy = 0;
    copy_valid = false;
    findCopySubBuffer();
    // The mode change may have replaced the context: every texture needs a new GL name.
    for (auto& [handle, texture] : textures) {
        createGLTexture(texture);
    }
    must_present = true;
    return true;
}

void GLDevice::findCopySubBuffer() {
    copy_sub_buffer = nullptr;
    swapped_in_mode = false;
    back_holds_frame = false;
    present_whole = true;
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        return;
    }
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions == nullptr || !hasExtension(extensions, "GLX_MESA_copy_sub_buffer")) {
        return;
    }
    copy_sub_buffer = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA"));
    glx_display = display;
    glx_drawable = drawable;
}

void GLDevice::createGLTexture(GLTexture& texture) {
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(texture.size),
                 static_cast<GLsizei>(texture.size), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    // Cleared a few rows at a time: a buffer of zeros as large as the texture would be a second copy of
    // it in memory while it is made (and the allocator may keep the pages afterwards).
    constexpr std::uint32_t kRows = 16;
    const std::vector<std::uint32_t> zeros(static_cast<std::size_t>(texture.size) * kRows, 0u);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (std::uint32_t y = 0; y < texture.size; y += kRows) {
        const std::uint32_t rows = std::min(kRows, texture.size - y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(texture.size),
                        static_cast<GLsizei>(rows), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zeros.data());
    }
}

bool GLDevice::resetDevice() {
    if (surface == nullptr) {
        return false;
    }
    const GLdouble width = backBufferWidth();
    const GLdouble height = backBufferHeight();
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Quads arrive in window pixels with pixel centres on integer coordinates; GL's centres lie at +0.5.
    glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

bool GLDevice::beginFrame() {
    if (surface == nullptr) {
        return false;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 1.0f / 255.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

void GLDevice::clearFrame() {
    glClear(GL_COLOR_BUFFER_BIT);
}

D3DTexture GLDevice::makeTexture(std::uint32_t size) {
    if (size == 0 || surface == nullptr) {
        return kNoTexture;
    }
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (size > static_cast<std::uint32_t>(largest)) {
        return kNoTexture;
    }
    if ((size & (size - 1)) != 0 && !nonPowerOfTwoTextures()) {
        return kNoTexture; // the renderer asks again for a power of two
    }
    GLTexture texture;
    texture.size = size;
    createGLTexture(texture);
    D3DTexture handle = next_handle++;
    textures[handle] = texture;
    return handle;
}

void GLDevice::destroyTexture(D3DTexture texture) {
    auto it = textures.find(texture);
    if (it == textures.end()) {
        return;
    }
    glDeleteTextures(1, &it->second.name);
    textures.erase(it);
}

std::uint32_t GLDevice::textureSize(D3DTexture texture) const {
    auto it = textures.find(texture);
    return it == textures.end() ? 0 : it->second.size;
}

void GLDevice::downloadTexels(D3DTexture texture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                              std::uint32_t right, std::uint32_t bottom) {
    auto found = textures.find(texture);
    KS_ASSERT(found != textures.end() && "downloadTexels: readTexels checks the handle first");
    if (found == textures.end()) {
        return;
    }
    const GLTexture& t = found->second;
    std::vector<std::uint32_t> all(static_cast<std::size_t>(t.size) * t.size);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, all.data());
    for (std::uint32_t y = top; y < bottom; ++y) {
        std::memcpy(data, &all[static_cast<std::size_t>(y) * t.size + left],
                    static_cast<std::size_t>(right - left) * 4);
        data += right - left;
    }
}

void GLDevice::uploadTexels(D3DTexture texture, const std::uint32_t* data, std::uint32_t left,
                            std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
    auto found = textures.find(texture);
    KS_ASSERT(found != textures.end() && "uploadTexels: writeTexels checks the handle first");
    if (found == textures.end()) {
        return;
    }
    const GLTexture& t = found->second;
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(left), static_cast<GLint>(top),
                    static_cast<GLsizei>(right - left), static_cast<GLsizei>(bottom - top), GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, data);
}

void GLDevice::renderQuads(const DeviceQuad* quads, std::size_t count) {
    copy_valid = false; // a frame drawn whole (or in parts before texels changed): no copy of it yet
    present_whole = true;
    drawQuads(quads, count);
}

namespace {
unsigned roundUpToPowerOfTwo(unsigned v) {
    unsigned p = 1;
    while (p < v) {
        p *= 2;
    }
    return p;
}

bool nonPowerOfTwoTextures() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return (version != nullptr && version[0] >= '2' && version[0] <= '9') ||
           (extensions != nullptr && hasExtension(extensions, "GL_ARB_texture_non_power_of_two"));
}
} // namespace

void GLDevice::keepFrame(const std::vector<PixelBox>* boxes) {
    const int width = static_cast<int>(backBufferWidth());
    const int height = static_cast<int>(backBufferHeight());
    if (frame_copy == 0 || copy_width != width || copy_height != height) {
        if (frame_copy != 0) {
            glDeleteTextures(1, &frame_copy);
        }
        const bool npot = nonPowerOfTwoTextures();
        copy_texture_width =
            npot ? width : static_cast<int>(roundUpToPowerOfTwo(static_cast<unsigned>(width)));
        copy_texture_height =
            npot ? height : static_cast<int>(roundUpToPowerOfTwo(static_cast<unsigned>(height)));
        glGenTextures(1, &frame_copy);
        glBindTexture(GL_TEXTURE_2D, frame_copy);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        while (glGetError() != GL_NO_ERROR) {
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, copy_texture_width, copy_texture_height, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        copy_width = width;
        copy_height = height;
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &frame_copy);
            frame_copy = 0;
            copy_valid = false;
            return; // no copy: every changed frame is drawn whole
        }
        boxes = nullptr;
    }
    glBindTexture(GL_TEXTURE_2D, frame_copy);
    if (boxes == nullptr) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    } else {
        // Texture rows follow the frame buffer's, bottom up.
        for (const PixelBox& b : *boxes) {
            const int y = height - 1 - b.y1;
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, b.x0, y, b.x0, y, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
        }
    }
    copy_valid = true;
}

void GLDevice::renderChanges(const std::vector<DeviceQuad>& now, const std::vector<DeviceQuad>& before) {
    const int width = static_cast<int>(backBufferWidth());
    const int height = static_cast<int>(backBufferHeight());
    if (presentsInPlaces()) {
        // The back buffer still holds the last frame: draw over it where the frame changed.
        if (back_holds_frame && changedBoxes(now, before, width, height, dirty_boxes, box_work)) {
            drawChangedPlaces(now, width, height);
            present_whole = false;
        } else {
            clearFrame();
            drawQuads(now.data(), now.size());
            present_whole = true;
        }
        return;
    }
    if (!copy_valid || copy_width != width || copy_height != height ||
        !changedBoxes(now, before, width, height, dirty_boxes, box_work)) {
        clearFrame();
        drawQuads(now.data(), now.size());
        keepFrame(nullptr);
        return;
    }
    // The last frame, texel for pixel, as it stands.
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, frame_copy);
    glColor4ub(255, 255, 255, 255);
    const float right = static_cast<float>(width) - 0.5f;
    const float bottom = static_cast<float>(height) - 0.5f;
    const float s = static_cast<float>(width) / static_cast<float>(copy_texture_width);
    const float t = static_cast<float>(height) / static_cast<float>(copy_texture_height);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0.0f, t);
    glVertex2f(-0.5f, -0.5f);
    glTexCoord2f(s, t);
    glVertex2f(right, -0.5f);
    glTexCoord2f(s, 0.0f);
    glVertex2f(right, bottom);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-0.5f, bottom);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    drawChangedPlaces(now, width, height);
    keepFrame(&dirty_boxes);
}

void GLDevice::drawChangedPlaces(const std::vector<DeviceQuad>& now, int width, int height) {
    glEnable(GL_SCISSOR_TEST);
    for (const PixelBox& box : dirty_boxes) {
        glScissor(box.x0, height - 1 - box.y1, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1);
        glClear(GL_COLOR_BUFFER_BIT);
        std::size_t first = 0;
        for (std::size_t i = 0; i <= now.size(); ++i) {
            bool inside = false;
            if (i < now.size()) {
                const PixelBox b = quadBounds(now[i], width, height);
                inside = b.x0 <= box.x1 && box.x0 <= b.x1 && b.y0 <= box.y1 && box.y0 <= b.y1;
            }
            if (!inside) { // draw the run of quads in the box that ends here
                if (i > first) {
                    drawQuads(now.data() + first, i - first);
                }
                first = i + 1;
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

void GLDevice::drawQuads(const DeviceQuad* quads, std::size_t count) {
    GLuint bound = 0;
    bool texturing = false;
    for (std::size_t i = 0; i < count; ++i) {
        const DeviceQuad& q = quads[i];
        auto it = q.texture == kNoTexture ? textures.end() : textures.find(q.texture);
        if (it == textures.end()) {
            if (texturing) {
                glDisable(GL_TEXTURE_2D);
                texturing = false;
            }
        } else {
            if (!texturing) {
                glEnable(GL_TEXTURE_2D);
                texturing = true;
            }
            if (bound != it->second.name) {
                glBindTexture(GL_TEXTURE_2D, it->second.name);
                bound = it->second.name;
            }
        }
        glColor4ub(static_cast<GLubyte>(q.argb >> 16), static_cast<GLubyte>(q.argb >> 8),
                   static_cast<GLubyte>(q.argb), static_cast<GLubyte>(q.argb >> 24));
        glBegin(GL_TRIANGLE_FAN);
        for (int c = 0; c < 4; ++c) {
            glTexCoord2f(q.u[c], q.v[c]);
            glVertex2f(q.x[c], q.y[c]);
        }
        glEnd();
    }
    if (texturing) {
        glDisable(GL_TEXTURE_2D);
    }
}

void GLDevice::present() {
    // The first frame of a new mode is swapped: the driver may size its buffers for the window only then.
    if (!presentsInPlaces() || !swapped_in_mode) {
        SDL_GL_SwapBuffers();
        swapped_in_mode = true;
        back_holds_frame = false; // a swapped back buffer holds nothing to draw over
        return;
    }
    const auto copy = reinterpret_cast<CopySubBufferFunction>(copy_sub_buffer);
    auto* display = static_cast<Display*>(glx_display);
    const int width = static_cast<int>(backBufferWidth());
    const int height = static_cast<int>(backBufferHeight());
    if (present_whole) {
        copy(display, glx_drawable, 0, 0, width, height);
    } else {
        for (const PixelBox& b : dirty_boxes) { // window rows bottom up, as glReadPixels counts them
            copy(display, glx_drawable, b.x0, height - 1 - b.y1, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
        }
    }
    back_holds_frame = true;
    present_whole = true;
}

bool GLDevice::readFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (surface == nullptr) {
        return false;
    }
    width = static_cast<int>(backBufferWidth());
    height = static_cast<int>(backBufferHeight());
    std::vector<std::uint32_t> upside_down(static_cast<std::size_t>(width) *
                                           static_cast<std::size_t>(height));
    // The back buffer still holds the frame just presented (the front buffer of a window cannot be read
    // back everywhere, Xvfb among them).
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, upside_down.data());
    pixels.resize(upside_down.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(&pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                    &upside_down[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width)],
                    static_cast<std::size_t>(width) * 4);
    }
    for (auto& p : pixels) {
        p |= 0xFF000000u;
    }
    return true;
}

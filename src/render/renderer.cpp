/*
 * Runs the passes of a frame in a fixed order and tracks whether there is a finished frame to read
 * back. The scene goes into the offscreen target, the screen pass brings it to the window's
 * framebuffer, and the UI is drawn on top, so screen effects never touch the UI. A capture is
 * possible only from a completed Render until the next Present.
 */
#include "render/renderer.h"

#include "device/render_error.h"
#include "device/window.h"
#include "platform/log.h"
#include "render/scene_pass.h"
#include "render/screen_pass.h"
#include "render/sprite_textures.h"
#include "render/ui_pass.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <string>

namespace sf {

std::filesystem::path DefaultFontFile() { return STACKFORT_FONT_FILE; }

Renderer::Renderer(Window& window, const RendererConfig& config)
    : window_(window),
      scene_(std::make_unique<ScenePass>()),
      screen_(std::make_unique<ScreenPass>()),
      sprites_(std::make_unique<SpriteTextures>()),
      ui_(std::make_unique<UiPass>(config.fontFile)) {
    if (ui_->UsingFallbackFont())
        Log(LogLevel::Warning, "font %s cannot be read; using the built-in font",
            config.fontFile.string().c_str());
    ThrowOnGlError("renderer set-up");
}

Renderer::~Renderer() = default;

ScreenEffectId Renderer::LoadScreenEffect(const std::filesystem::path& fragmentFile) {
    return screen_->LoadEffect(fragmentFile);
}

SpriteId Renderer::LoadSprite(const std::filesystem::path& pngFile) { return sprites_->Load(pngFile); }

void Renderer::Render(const RenderFrame& frame) {
    frameSize_ = window_.DrawableSize();
    frameReady_ = false;
    // With no pixels to draw, frameReady_ stays false, so a screenshot request in this state makes
    // CaptureFrame throw.
    if (frameSize_.x <= 0 || frameSize_.y <= 0) return;  // minimised
    screen_->BeginScene(frameSize_);
    scene_->Draw(frame, frameSize_);
    screen_->Finish(frame.screenEffect, frame.timeSeconds);
    ui_->Draw({frame.ui, frame.overlay}, frame.joystick, frameSize_, *sprites_);
#ifndef NDEBUG
    ThrowOnGlError("frame");
#endif
    // Reached only when no pass threw, so a half-drawn frame cannot be captured.
    frameReady_ = true;
}

PixelImage Renderer::CaptureFrame() const {
    if (!frameReady_) throw RenderError("no frame to capture: capture between Render and Present");
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return ReadFramebuffer(frameSize_);
}

void Renderer::SaveScreenshot(const std::filesystem::path& pngFile) const {
    WritePng(pngFile, CaptureFrame());
}

void Renderer::Present() {
    window_.Present();
    frameReady_ = false;
}

void Renderer::ThrowOnGlError(const char* where) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    // GL can hold several error flags at once. Clearing the rest keeps a later check from blaming
    // its own step for them; only the first code is reported, for example GL_INVALID_ENUM as
    // 0x0500.
    while (glGetError() != GL_NO_ERROR) {
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", error);
    throw RenderError(std::string("OpenGL error ") + code + " during " + where);
}

int Renderer::LastDrawCalls() const { return scene_->LastDrawCalls(); }

bool Renderer::UsingFallbackFont() const { return ui_->UsingFallbackFont(); }

}  // namespace sf

#pragma once
#include "platform/render.h"
#include "platform/ui.h"
#include "render/screenshot.h"

#include <filesystem>
#include <memory>

namespace sf {

class Window;
class ScenePass;
class ScreenPass;
class SpriteTextures;
class UiPass;

/// The font the build was configured with (STACKFORT_FONT_FILE; Debian's fonts-dejavu-core by default).
std::filesystem::path DefaultFontFile();

struct RendererConfig {
    /// TrueType font for all text. When it cannot be read, ImGui's built-in font is used instead and a
    /// warning goes to stderr.
    std::filesystem::path fontFile = DefaultFontFile();
};

/// Draws frames into a Window: the lit, instanced scene into an offscreen target, the image pass to the
/// window (copy or screen effect), then the UI and the joystick. Main thread only; the window's GL context
/// must stay current. Nothing of this is needed, or made, in a headless run.
///
/// Each frame: Render, optionally SaveScreenshot, then Present.
class Renderer {
public:
    /// Throws RenderError when a GL resource cannot be made.
    explicit Renderer(Window& window, const RendererConfig& config = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// See ScreenPass for the shader's inputs. Throws RenderError naming the file on failure.
    ScreenEffectId LoadScreenEffect(const std::filesystem::path& fragmentFile);
    /// Throws RenderError naming the file on failure.
    SpriteId LoadSprite(const std::filesystem::path& pngFile);

    /// Draws `frame` at the window's current drawable size. Throws RenderError for an effect id that was
    /// never loaded, and (in debug builds) when GL reports an error.
    void Render(const RenderFrame& frame);
    /// The frame drawn by the last Render, as it will be shown; throws RenderError when there is none (no
    /// Render since the last Present).
    PixelImage CaptureFrame() const;
    /// CaptureFrame written to a PNG file; throws RenderError naming the path on failure.
    void SaveScreenshot(const std::filesystem::path& pngFile) const;
    /// Shows the frame and starts the next.
    void Present();

    /// Throws RenderError naming `where` if GL has recorded an error since the last check.
    static void ThrowOnGlError(const char* where);
    /// Instanced draw calls of the last scene pass.
    int LastDrawCalls() const;
    bool UsingFallbackFont() const;

private:
    Window& window_;
    std::unique_ptr<ScenePass> scene_;
    std::unique_ptr<ScreenPass> screen_;
    std::unique_ptr<SpriteTextures> sprites_;
    std::unique_ptr<UiPass> ui_;
    Int2 frameSize_{};
    bool frameReady_ = false;
};

}  // namespace sf

/*
 * Reads display modes from SDL and creates devices, each around a GlContext of its own.
 */
#include "platform/gl/GlGraphicsAdapter.h"

#include <SDL.h>

#include "platform/gl/GlContext.h"
#include "platform/gl/GlGraphicsDevice.h"

HRESULT GlGraphicsAdapter::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &desktop) != 0) return D3DERR_NOTAVAILABLE;
    mode->Width = static_cast<uint32_t>(desktop.w);
    mode->Height = static_cast<uint32_t>(desktop.h);
    mode->RefreshRate = static_cast<uint32_t>(desktop.refresh_rate);
    // Desktops of up to 16 bits per pixel are reported as R5G6B5, deeper ones as X8R8G8B8.
    mode->Format = SDL_BITSPERPIXEL(desktop.format) <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    return S_OK;
}

HRESULT GlGraphicsAdapter::CreateDevice(uint32_t adapter, D3DDEVTYPE, HWND focusWindow, uint32_t,
                                        D3DPRESENT_PARAMETERS* parameters, std::unique_ptr<GraphicsDevice>* device) {
    if (!device || !parameters || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    // The context's target has a 16-bit depth buffer, so another requested depth format is
    // refused.
    if (parameters->EnableAutoDepthStencil && parameters->AutoDepthStencilFormat != D3DFMT_D16)
        return D3DERR_NOTAVAILABLE;
    std::shared_ptr<GlContext> context =
        GlContext::Create(focusWindow, parameters->BackBufferWidth, parameters->BackBufferHeight, options_);
    if (!context) return D3DERR_NOTAVAILABLE;
    // The caller may have passed 0 for the window's size, so the size really used is written back.
    parameters->BackBufferWidth = context->TargetWidth();
    parameters->BackBufferHeight = context->TargetHeight();
    *device = std::make_unique<GlGraphicsDevice>(std::move(context));
    return S_OK;
}

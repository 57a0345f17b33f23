// JUCE declares its X connection and its X library bindings only where this
// is set; it is set here alone, so the X headers' macros stay out of the rest
// of the plug-in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowKeyEvents.h"

namespace
{
constexpr long keyEventMask = KeyPressMask | KeyReleaseMask;

struct PeerWindow
{
    ::Display* display;
    ::Window window;
};

// The peer's window on JUCE's connection. The connection exists once any
// peer does, so it is never created here.
std::optional<PeerWindow> windowOf (const juce::ComponentPeer& peer)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

    if (system == nullptr || ! system->isX11Available() || system->getDisplay() == nullptr)
        return std::nullopt;

    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));

    if (window == 0)
        return std::nullopt;

    return PeerWindow { system->getDisplay(), window };
}

// The events this connection asks for on the window; the caller holds JUCE's X lock.
std::optional<long> eventMaskOf (const PeerWindow& target)
{
    XWindowAttributes attributes {};

    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (target.display, target.window, &attributes) == 0)
        return std::nullopt;

    return attributes.your_event_mask;
}
} // namespace

namespace WindowKeyEvents
{
std::optional<bool> areSelected (const juce::ComponentPeer& peer)
{
    const auto target = windowOf (peer);

    if (! target)
        return std::nullopt;

    const juce::XWindowSystemUtilities::ScopedXLock xLock;

    if (const auto mask = eventMaskOf (*target))
        return (*mask & keyEventMask) != 0;

    return std::nullopt;
}

bool select (const juce::ComponentPeer& peer, bool shouldReceiveKeys)
{
    const auto target = windowOf (peer);

    if (! target)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto mask = eventMaskOf (*target);

    if (! mask)
        return false;

    const auto wanted = shouldReceiveKeys ? (*mask | keyEventMask) : (*mask & ~keyEventMask);

    if (wanted != *mask)
    {
        auto* x = juce::X11Symbols::getInstance();
        x->xSelectInput (target->display, target->window, wanted);

        // A round trip rather than a flush: the focus may move to the host on
        // another connection right after this, and a key typed then must
        // already meet the new mask.
        x->xSync (target->display, False);
    }

    return true;
}
} // namespace WindowKeyEvents

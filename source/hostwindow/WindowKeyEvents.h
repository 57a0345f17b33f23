#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Whether the X window JUCE made for a component peer asks for key presses
// and releases.
//
// X delivers a key event to the deepest window under the pointer that lies
// inside the focus window and has asked for it, and the event goes no further.
// JUCE asks for key events on every window it creates, so an embedded editor
// would swallow the keys a host's window expects while the pointer merely
// rests over it. Event masks belong to the X connection that set them, so only
// JUCE's own connection can take that request back; JUCE offers no public call
// for it, and this unit reaches JUCE's connection through the declarations
// that JUCE_GUI_BASICS_INCLUDE_XHEADERS exposes. It is the only unit that does.
// Should a JUCE update rename those declarations this stops compiling; should
// it select key events on the window in some other way, the hosted editor
// tests that type over the editor fail.
namespace WindowKeyEvents
{
// Whether the peer's window currently asks for key events on JUCE's
// connection; empty when there is no X window or no X connection.
std::optional<bool> areSelected (const juce::ComponentPeer& peer);

// Asks for key events on the peer's window, or stops asking, leaving every
// other event it asks for as it is. The server has the change when this
// returns. False when there is no X window or no X connection.
bool select (const juce::ComponentPeer& peer, bool shouldReceiveKeys);
} // namespace WindowKeyEvents

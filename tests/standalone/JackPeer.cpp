// q9r-jack-peer: plays a stereo 32-bit float WAV file into a JACK client's two
// inputs and records its two outputs over the same cycles, as a user's
// player and recorder would. Two JACK clients of its own, one that plays and
// one that records, so the graph runs player -> app -> recorder within each
// cycle, and frame N of the recording is the app's answer to frame N of the
// file. Writes the recording as raw little-endian float32 frames, left and
// right interleaved, whole or not at all.
//
// Usage: q9r-jack-peer CLIENT IN.wav OUT.raw
#include "AtomicFile.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int channels = 2;

int fail (const std::string& message)
{
    std::cerr << "q9r-jack-peer: " << message << std::endl;
    return 1;
}

// Reads the data chunk of a two-channel IEEE float WAVE file.
bool readFloatWav (const std::string& path, std::vector<float>& interleaved, std::string& error)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0
        || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return (error = path + " is not a WAVE file"), false;

    std::uint16_t format = 0, channelCount = 0, bits = 0;

    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        std::uint32_t size = 0;
        std::memcpy (&size, bytes.data() + at + 4, 4);
        const auto* body = bytes.data() + at + 8;

        if (at + 8 + size > bytes.size())
            break;

        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            std::memcpy (&format, body, 2);
            std::memcpy (&channelCount, body + 2, 2);
            std::memcpy (&bits, body + 14, 2);
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0)
        {
            if (format != 3 || channelCount != channels || bits != 32)
                return (error = path + " is not stereo 32-bit float"), false;

            interleaved.resize (size / sizeof (float));
            std::memcpy (interleaved.data(), body, interleaved.size() * sizeof (float));
            return true;
        }

        at += 8 + size + (size & 1u);
    }

    return (error = path + " has no data chunk"), false;
}

struct Session
{
    std::vector<float> signal;    // interleaved
    std::vector<float> recording; // interleaved
    std::size_t frames = 0;

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* playerPorts[channels] {};
    jack_port_t* recorderPorts[channels] {};

    std::atomic<bool> armed { false };
    std::atomic<bool> started { false };
    std::atomic<jack_nframes_t> startFrame { 0 };
    std::atomic<std::size_t> recorded { 0 };
    std::size_t played = 0;
};

int play (jack_nframes_t count, void* arg)
{
    auto& session = *static_cast<Session*> (arg);

    float* out[channels];
    for (int c = 0; c < channels; ++c)
        out[c] = static_cast<float*> (jack_port_get_buffer (session.playerPorts[c], count));

    if (session.armed.load() && ! session.started.load())
    {
        session.startFrame.store (jack_last_frame_time (session.player));
        session.started.store (true);
    }

    for (jack_nframes_t i = 0; i < count; ++i)
    {
        const auto frame = session.started.load() ? session.played : session.frames;

        for (int c = 0; c < channels; ++c)
            out[c][i] = frame < session.frames ? session.signal[frame * channels + static_cast<std::size_t> (c)] : 0.0f;

        if (session.started.load() && session.played < session.frames)
            ++session.played;
    }

    return 0;
}

int record (jack_nframes_t count, void* arg)
{
    auto& session = *static_cast<Session*> (arg);

    if (! session.started.load())
        return 0;

    const float* in[channels];
    for (int c = 0; c < channels; ++c)
        in[c] = static_cast<const float*> (jack_port_get_buffer (session.recorderPorts[c], count));

    // Placed by the cycle's frame time, so a cycle missed or out of order
    // shows in the recording instead of shifting it.
    auto at = static_cast<std::size_t> (jack_last_frame_time (session.recorder) - session.startFrame.load());

    for (jack_nframes_t i = 0; i < count && at < session.frames; ++i, ++at)
        for (int c = 0; c < channels; ++c)
            session.recording[at * channels + static_cast<std::size_t> (c)] = in[c][i];

    session.recorded.store (at);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return fail ("usage: q9r-jack-peer CLIENT IN.wav OUT.raw");

    const std::string target (argv[1]);
    Session session;
    std::string error;

    if (! readFloatWav (argv[2], session.signal, error))
        return fail (error);

    session.frames = session.signal.size() / channels;
    session.recording.assign (session.signal.size(), 0.0f);

    jack_status_t status {};
    auto* player = session.player = jack_client_open ("q9r-test-player", JackNoStartServer, &status);
    auto* recorder = session.recorder = jack_client_open ("q9r-test-recorder", JackNoStartServer, &status);

    if (player == nullptr || recorder == nullptr)
        return fail ("cannot connect to the JACK server");

    for (int c = 0; c < channels; ++c)
    {
        const auto name = std::to_string (c + 1);
        session.playerPorts[c] =
            jack_port_register (player, ("out_" + name).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        session.recorderPorts[c] =
            jack_port_register (recorder, ("in_" + name).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }

    jack_set_process_callback (player, play, &session);
    jack_set_process_callback (recorder, record, &session);

    if (jack_activate (player) != 0 || jack_activate (recorder) != 0)
        return fail ("cannot activate the JACK clients");

    for (int c = 0; c < channels; ++c)
    {
        const auto name = std::to_string (c + 1);
        const auto appIn = target + ":in_" + name;
        const auto appOut = target + ":out_" + name;

        // Only this signal reaches the app's inputs: the sound card's capture,
        // which the app connects by itself, would be mixed in.
        jack_disconnect (player, ("system:capture_" + name).c_str(), appIn.c_str());

        if (jack_connect (player, jack_port_name (session.playerPorts[c]), appIn.c_str()) != 0
            || jack_connect (recorder, appOut.c_str(), jack_port_name (session.recorderPorts[c])) != 0)
            return fail ("cannot connect to " + appIn + " and " + appOut);
    }

    // A few cycles for the new connections to be in the graph, then play.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    session.armed.store (true);

    // A guard against a server that stopped, not a measure of speed.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (120);

    while (session.recorded.load() < session.frames)
    {
        if (std::chrono::steady_clock::now() > giveUpAt)
            return fail ("the recording did not finish: " + std::to_string (session.recorded.load()) + " of "
                         + std::to_string (session.frames) + " frames");
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    jack_client_close (player);
    jack_client_close (recorder);

    if (! writeFileAtomically (argv[3], session.recording.data(), session.recording.size() * sizeof (float), error))
        return fail (error);

    return 0;
}

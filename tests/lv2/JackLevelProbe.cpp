// Plays 1 kHz sine segments into a plug-in running in a JACK host and records
// what comes back, then prints the RMS level of each output channel over the
// last stretch of each segment, where the compressor has settled.
//
// JACK runs in real time and the host adds its own delay, so the recording is
// not sample-aligned with what was played: only settled levels are compared.
// The player and the recorder are two JACK clients, so the graph runs
// player -> host -> recorder in one cycle without a feedback loop.
//
// Usage: q9r-jack-level-probe --to PORT,PORT --from PORT,PORT --levels DBFS,DBFS...
//                             [--seconds S] [--measure-seconds S] [--wait-seconds S]
// Levels are sine peaks in dBFS. Exit 0 with one line per segment:
//   segment <peak dBFS> output RMS <left dB> <right dB> dBFS
// exit 1 with a message on any failure (no server, ports missing, timeout).
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int numChannels = 2;
constexpr double sineHz = 1000.0;
constexpr double pi = 3.14159265358979323846;

struct Options
{
    std::vector<std::string> to, from;
    std::vector<double> levelsDbfs;
    double segmentSeconds = 3.0;
    double measureSeconds = 1.0;
    double waitSeconds = 20.0;
};

std::vector<std::string> split (const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const auto comma = text.find (',', start);
        const auto end = comma == std::string::npos ? text.size() : comma;
        parts.push_back (text.substr (start, end - start));
        start = end + 1;
    }
    return parts;
}

bool parseNumber (const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    return ! text.empty() && end != nullptr && *end == '\0' && std::isfinite (value);
}

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i], value = argv[i + 1];
        double number = 0.0;
        if (name == "--to")
            options.to = split (value);
        else if (name == "--from")
            options.from = split (value);
        else if (name == "--levels")
        {
            for (const auto& level : split (value))
            {
                if (! parseNumber (level, number) || number > 0.0)
                    return false;
                options.levelsDbfs.push_back (number);
            }
        }
        else if (name == "--seconds" && parseNumber (value, number) && number > 0.0 && number <= 60.0)
            options.segmentSeconds = number;
        else if (name == "--measure-seconds" && parseNumber (value, number) && number > 0.0)
            options.measureSeconds = number;
        else if (name == "--wait-seconds" && parseNumber (value, number) && number > 0.0)
            options.waitSeconds = number;
        else
            return false;
    }
    return argc % 2 == 1 && options.to.size() == numChannels && options.from.size() == numChannels
           && ! options.levelsDbfs.empty() && options.measureSeconds < options.segmentSeconds;
}

// State shared with the process callbacks: everything is allocated before the
// clients are activated.
struct Probe
{
    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* outputs[numChannels] {};
    jack_port_t* inputs[numChannels] {};
    std::vector<float> amplitudes; // one per segment
    std::size_t segmentFrames = 0;
    double phaseStep = 0.0;

    // The player's position, and the JACK frame time of its first cycle.
    std::size_t playedFrames = 0;
    std::atomic<jack_nframes_t> playStart { 0 };
    std::atomic<bool> playing { false };

    std::vector<float> recorded[numChannels];
    std::atomic<std::size_t> recordedFrames { 0 };
    std::atomic<jack_nframes_t> recordStart { 0 };
    std::atomic<bool> recording { false };
};

int play (jack_nframes_t frames, void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);
    float* out[numChannels];
    for (int c = 0; c < numChannels; ++c)
        out[c] = static_cast<float*> (jack_port_get_buffer (probe.outputs[c], frames));

    if (! probe.playing.load())
    {
        for (auto* channel : out)
            std::fill (channel, channel + frames, 0.0f);
        return 0;
    }
    if (probe.playedFrames == 0)
        probe.playStart = jack_last_frame_time (probe.player);

    const auto totalFrames = probe.segmentFrames * probe.amplitudes.size();
    for (jack_nframes_t i = 0; i < frames; ++i, ++probe.playedFrames)
    {
        float sample = 0.0f;
        if (probe.playedFrames < totalFrames)
        {
            const auto amplitude = probe.amplitudes[probe.playedFrames / probe.segmentFrames];
            sample = amplitude * (float) std::sin (probe.phaseStep * (double) probe.playedFrames);
        }
        for (auto* channel : out)
            channel[i] = sample;
    }
    return 0;
}

int record (jack_nframes_t frames, void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);
    if (! probe.recording.load())
        return 0;

    const auto already = probe.recordedFrames.load();
    if (already == 0)
        probe.recordStart = jack_last_frame_time (probe.recorder);
    const auto capacity = probe.recorded[0].size();
    const auto count = std::min<std::size_t> (frames, capacity - already);
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (probe.inputs[c], frames));
        std::copy (in, in + count, probe.recorded[c].begin() + (std::ptrdiff_t) already);
    }
    probe.recordedFrames = already + count;
    return 0;
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "q9r-jack-level-probe: %s\n", message.c_str());
    return 1;
}

bool waitForPorts (jack_client_t* client, const std::vector<std::string>& names, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    for (;;)
    {
        const auto found = std::all_of (names.begin(), names.end(), [client] (const std::string& name) {
            return jack_port_by_name (client, name.c_str()) != nullptr;
        });
        if (found)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

double rmsDb (const std::vector<float>& samples, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (auto i = begin; i < end; ++i)
        sum += (double) samples[i] * (double) samples[i];
    return 10.0 * std::log10 (std::max (sum / (double) (end - begin), 1.0e-30));
}

class Clients
{
public:
    ~Clients()
    {
        for (auto* client : { recorder, player })
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
            }
    }

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
};
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
        return fail ("usage: q9r-jack-level-probe --to PORT,PORT --from PORT,PORT --levels DBFS,DBFS... "
                     "[--seconds S] [--measure-seconds S] [--wait-seconds S]");

    Clients clients;
    jack_status_t status {};
    clients.player = jack_client_open ("q9r-probe-player", JackNoStartServer, &status);
    clients.recorder = jack_client_open ("q9r-probe-recorder", JackNoStartServer, &status);
    if (clients.player == nullptr || clients.recorder == nullptr)
        return fail ("no JACK server to connect to (status " + std::to_string ((int) status) + ")");

    const auto sampleRate = (double) jack_get_sample_rate (clients.player);
    Probe probe;
    probe.player = clients.player;
    probe.recorder = clients.recorder;
    probe.segmentFrames = (std::size_t) std::lround (options.segmentSeconds * sampleRate);
    probe.phaseStep = 2.0 * pi * sineHz / sampleRate;
    for (const auto level : options.levelsDbfs)
        probe.amplitudes.push_back ((float) std::pow (10.0, level / 20.0));

    // Room for the whole signal and a second of the host's delay.
    const auto recordFrames = probe.segmentFrames * probe.amplitudes.size() + (std::size_t) sampleRate;
    for (auto& channel : probe.recorded)
        channel.assign (recordFrames, 0.0f);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto suffix = std::to_string (c + 1);
        probe.outputs[c] = jack_port_register (clients.player, ("out_" + suffix).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsOutput, 0);
        probe.inputs[c] = jack_port_register (clients.recorder, ("in_" + suffix).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                              JackPortIsInput, 0);
        if (probe.outputs[c] == nullptr || probe.inputs[c] == nullptr)
            return fail ("could not register the probe's ports");
    }

    if (jack_set_process_callback (clients.player, play, &probe) != 0
        || jack_set_process_callback (clients.recorder, record, &probe) != 0 || jack_activate (clients.player) != 0
        || jack_activate (clients.recorder) != 0)
        return fail ("could not activate the probe's clients");

    if (! waitForPorts (clients.player, options.to, options.waitSeconds)
        || ! waitForPorts (clients.player, options.from, options.waitSeconds))
        return fail ("the host's ports did not appear within " + std::to_string (options.waitSeconds) + " s");

    for (int c = 0; c < numChannels; ++c)
    {
        if (jack_connect (clients.player, jack_port_name (probe.outputs[c]), options.to[(std::size_t) c].c_str()) != 0
            || jack_connect (clients.recorder, options.from[(std::size_t) c].c_str(), jack_port_name (probe.inputs[c]))
                   != 0)
            return fail ("could not connect " + options.to[(std::size_t) c] + " and " + options.from[(std::size_t) c]);
    }

    // Recording starts first, so it holds everything played; where the signal
    // starts in the recording follows from the frame times of both first cycles.
    const auto totalSeconds = (double) recordFrames / sampleRate;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (3.0 * totalSeconds + 10.0);
    probe.recording = true;
    while (probe.recordedFrames.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    probe.playing = true;

    while (probe.recordedFrames.load() < recordFrames)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return fail ("recorded only " + std::to_string (probe.recordedFrames.load()) + " of "
                         + std::to_string (recordFrames) + " frames in time: is the JACK server running?");
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    probe.recording = false;
    probe.playing = false;

    // The host may add a cycle or more of delay: the measured stretch ends
    // well before the segment's end.
    const auto offset = (std::size_t) (jack_nframes_t) (probe.playStart.load() - probe.recordStart.load());
    const auto measureFrames = (std::size_t) std::lround (options.measureSeconds * sampleRate);
    const auto guardFrames = (std::size_t) std::lround (0.1 * sampleRate);
    std::printf ("sample rate %.0f Hz, block %u frames, signal starts %zu frames into the recording\n", sampleRate,
                 jack_get_buffer_size (clients.player), offset);

    for (std::size_t segment = 0; segment < probe.amplitudes.size(); ++segment)
    {
        const auto end = offset + (segment + 1) * probe.segmentFrames - guardFrames;
        const auto begin = end - measureFrames;
        if (end > recordFrames)
            return fail ("the signal started too late in the recording");
        std::printf ("segment %.2f output RMS %.3f %.3f dBFS\n", options.levelsDbfs[segment],
                     rmsDb (probe.recorded[0], begin, end), rmsDb (probe.recorded[1], begin, end));
    }
    return 0;
}

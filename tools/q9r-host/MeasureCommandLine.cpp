/*
 * Hooks the measure command up to the command line: the Command record carries its help texts, the
 * options it accepts and the handler, and the handler passes the parsed bundle, options and
 * assignments on to MeasureCommand::run, whose result it returns.
 */
#include "Commands.h"
#include "MeasureCommand.h"

namespace
{
int measure (const CommandLine& commandLine)
{
    return MeasureCommand::run (commandLine.bundle, commandLine.options, commandLine.assignments);
}
} // namespace

// The option names form one flat list for all kinds, so the list itself does not tie --fft to
// spectrum or --tail-seconds to burst; that grouping is only in the help text.
const Command measureCommand {
    "measure",
    "--what static|gain|burst|spectrum|delay [OPTION VALUE]... [--set NAME=VALUE]... [--out FILE.csv]",
    "measure what the plug-in does and print the figures as CSV",
    "  --what KIND                static, gain, burst, spectrum or delay\n"
    "  static:    [--from DBFS] [--to DBFS] [--step DB] [--seconds S]\n"
    "  burst:     [--quiet DBFS] [--loud DBFS] [--burst-seconds S] [--tail-seconds S] [--window-ms MS]\n"
    "  spectrum:  [--sine HZ,DBFS] [--seconds S] [--fft N]\n"
    "  delay:     [--frequencies HZ,HZ,...] (rising, below half the rate; set a high threshold)\n"
    "  --rate HZ                  sample rate (default 48000)\n"
    "  --block N                  block size the host uses (default 512)\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n"
    "  --out FILE.csv             write the CSV to a file instead of standard output\n",
    { "--what", "--from", "--to", "--step", "--seconds", "--quiet", "--loud", "--burst-seconds", "--tail-seconds",
      "--window-ms", "--sine", "--fft", "--frequencies", "--rate", "--block", "--set", "--out" },
    measure,
};

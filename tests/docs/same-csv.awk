# awk -F, -v name=NAME [-v ms_tolerance=MS] -f same-csv.awk COMMITTED.csv MEASURED.csv
# Fails, printing the first difference, unless MEASURED has COMMITTED's rows
# and fields with every number within 0.05 of the committed one (within
# ms_tolerance in a column whose name ends in _ms, when given) and every other
# field the same. Rounding in the last digit of the maths library cannot fail
# it, while any change of sound does. Spectrum bins (files named aliasing*)
# more than 120 dB down are numerical noise and may differ.
NR == FNR { expected[FNR] = $0; rows = FNR; next }
{
    if (!(FNR in expected)) { print "extra row " FNR; failed = 1; exit 1 }
    n = split(expected[FNR], want, ",")
    if (n != NF) { print "row " FNR " has " NF " fields, expected " n; failed = 1; exit 1 }
    if (FNR == 1) split($0, column, ",")
    for (i = 1; i <= NF; ++i) {
        if (FNR == 1 || want[i] !~ /^-?[0-9.]+$/) {
            if ($i != want[i]) { print "row " FNR ": " $0 " != " expected[FNR]; failed = 1; exit 1 }
            continue
        }
        if (name ~ /^aliasing/ && want[i] + 0 < -120 && $i + 0 < -120) continue
        tolerance = (ms_tolerance != "" && column[i] ~ /_ms$/) ? ms_tolerance : 0.05
        delta = $i - want[i]
        if (delta > tolerance || delta < -tolerance) { print "row " FNR ": " $0 " != " expected[FNR]; failed = 1; exit 1 }
    }
}
END { if (failed) exit 1; if (FNR != rows) { print "has " FNR " rows, expected " rows; exit 1 } }

# The period of every deck size from 1 to 100000 on an axis of decades, drawn from the runs that
# periods.awk makes on a grid of 360 columns and 200 rows, which fills the plot's 630 x 340 points.
# No date goes into the picture, so the same table always gives the same file.
# Usage: gnuplot -c periods.gp RUNS SVG
set terminal svg size 720,420 font "sans,13" enhanced
set output ARG2
set lmargin at screen 75.0 / 720
set rmargin at screen 705.0 / 720
set tmargin at screen 1 - 20.0 / 420
set bmargin at screen 1 - 360.0 / 420
set xrange [0:100000]
set yrange [0:114]
set xtics 20000 out nomirror
set ytics ("1" 0, "10^{20}" 20, "10^{40}" 40, "10^{60}" 60, "10^{80}" 80, "10^{100}" 100) out nomirror
set xlabel "cards in the deck"
set ylabel "trials until the deck is back"
unset key
plot ARG1 using 1:2 with lines linewidth 1.2 linecolor rgb "#2b5d9e"

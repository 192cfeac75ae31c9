# The period of every deck size from 1 to 100000 on an axis of decades, drawn from the runs that
# periods.awk makes on a grid of 360 columns and 200 rows, which fills the plot's 610 x 340 points.
# The margins hold every label inside the 720 x 420 canvas (tests/check-picture lays it out in a
# browser to see): half of the last tick's 100000 to the right, the axis labels below and to the
# left; gnuplot leaves out, without a word, an axis label that it would place off the canvas.
# No date goes into the picture, so the same table always gives the same file.
# Usage: gnuplot -c periods.gp RUNS SVG
set terminal svg size 720,420 font "sans,13" enhanced
set output ARG2
set lmargin at screen 80.0 / 720
set rmargin at screen 690.0 / 720
set tmargin at screen 1 - 10.0 / 420
set bmargin at screen 1 - 350.0 / 420
set xrange [0:100000]
set yrange [0:114]
set xtics 20000 out nomirror
set ytics ("1" 0, "10^{20}" 20, "10^{40}" 40, "10^{60}" 60, "10^{80}" 80, "10^{100}" 100) out nomirror
set xlabel "cards in the deck"
set ylabel "trials until the deck is back" offset 1.5,0
unset key
plot ARG1 using 1:2 with lines linewidth 1.2 linecolor rgb "#2b5d9e"

# Turns deal-under's "size period" lines into what a grid of COLUMNS x ROWS cells of the picture
# can show: a size falls into a column, the logarithm of its period into a row, and each column's
# filled rows are joined into runs, written as their two ends and a blank line. Drawn point by
# point, 100000 periods would make a picture of several megabytes; their runs take a few hundred
# kilobytes, and the picture looks the same at its size.
# Usage: awk -v COLUMNS=C -v ROWS=R -v LAST=N -v DECADES=D -f periods.awk PERIODS
{
  column = int(($1 - 1) * COLUMNS / LAST)
  row = int(log($2) / log(10) * ROWS / DECADES)
  filled[column, row] = 1
  if (row > top) top = row
}
END {
  for (column = 0; column < COLUMNS; column++) {
    x = (column + 0.5) * LAST / COLUMNS
    for (row = 0; row <= top; row++) {
      if (!((column, row) in filled)) continue
      start = row
      while ((column, row + 1) in filled) row++
      printf "%.0f %.3f\n%.0f %.3f\n\n", x, start * DECADES / ROWS, x, (row + 1) * DECADES / ROWS
    }
  }
}

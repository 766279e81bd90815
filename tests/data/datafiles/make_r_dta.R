# Writes r_v6.dta with R's foreign package (release 108), with missing
# values in numeric and integer columns. Run once; the file is committed:
#   Rscript make_r_dta.R
library(foreign)
df <- data.frame(
  x = c(1.5, NA, -2.25, 1e10),
  n = c(1L, NA, -3L, 40000L),
  small = c(1L, 2L, NA, -4L),
  f = factor(c("a", "b", "a", NA))
)
attr(df, "var.labels") <- c("a double", "an integer", "small ints", "a factor")
write.dta(df, "r_v6.dta", version = 6L)

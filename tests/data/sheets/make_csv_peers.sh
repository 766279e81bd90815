#!/bin/sh
# Makes the ".csv" fixtures that peer programs write: pandas.csv (Debian
# package python3-pandas), r.csv (r-base-core) and libreoffice.csv
# (libreoffice-calc-nogui, from quarterly.xls in its default CSV filter:
# Latin-1 text). The pandas and R tables are the same: quarters as row
# names, a number column with one missing value, an integer column, dates
# and texts with a comma, quotes and a non-ASCII letter. Run from this folder.
set -e
/usr/bin/python3 - <<'PY'
import pandas as pd
quarters = ['%d-%d' % (1990 + t // 4, t % 4 + 1) for t in range(8)]
towns = ['Oslo', 'St. Paul, MN', 'Say "hi"', 'Z\u00fcrich']
df = pd.DataFrame({
    'A': [t + 0.5 if t != 2 else float('nan') for t in range(8)],
    'B': [-t for t in range(8)],
    'Day': pd.to_datetime(['%d-%02d-01' % (1990 + t // 4, 3 * (t % 4) + 1) for t in range(8)]),
    'Town': [towns[t % 4] for t in range(8)],
}, index=quarters)
df.to_csv('pandas.csv')
PY
Rscript -e '
t <- 0:7
towns <- c("Oslo", "St. Paul, MN", "Say \"hi\"", "Z\u00fcrich")
df <- data.frame(A = ifelse(t == 2, NA, t + 0.5), B = -t,
                 Day = as.Date(sprintf("%d-%02d-01", 1990 + t %/% 4, 3 * (t %% 4) + 1)),
                 Town = towns[t %% 4 + 1])
rownames(df) <- sprintf("%d-%d", 1990 + t %/% 4, t %% 4 + 1)
write.csv(df, "r.csv", fileEncoding = "UTF-8")'
profile=$(mktemp -d)
soffice --headless --norestore -env:UserInstallation=file://"$profile" --convert-to csv quarterly.xls >/dev/null
mv quarterly.csv libreoffice.csv
rm -rf "$profile"

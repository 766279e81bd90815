#!/bin/sh
# Makes libreoffice_biff8.xls: xlwt_dates.xls opened by LibreOffice Calc
# (Debian package libreoffice-calc-nogui) and saved by its own BIFF8 filter.
# Run from this folder.
set -e
out=$(mktemp -d)
soffice --headless --norestore -env:UserInstallation=file://$out/profile \
  --convert-to 'xls:MS Excel 97' --outdir "$out" xlwt_dates.xls >/dev/null
cp "$out/xlwt_dates.xls" libreoffice_biff8.xls
rm -rf "$out"

@ GAUSS sizes, globals by name and the shared standard built-ins @
s = "abcd";
rows(s) ~ cols(s);
m = ones(2, 3);
rows(m) ~ cols(m);
call varput(42, "Answer");
varget("ANSWER");
varget("nosuchname");
__typecv__("s") ~ __typecv__("m") ~ __typecv__("nosuchname");
abs(-2) ~ floor(2.5);
eye(2);
ismiss({}) ~ ismiss({1 .}) ~ ismiss(3);
cdfn(0) ~ cdfnc(0) ~ pdfn(0) ~ gamma(5) ~ cdfni(0.5);

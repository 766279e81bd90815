@ Procedures typed over several lines at the prompt (typed_procedures_gauss.in): @
@ the names they call or make stay what they are for the lines after. @
c = 1|2;

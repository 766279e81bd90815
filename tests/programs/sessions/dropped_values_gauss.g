/* yv -g -i: "call" drops the value of its expression, and still carries
   out its index: one out of range is the run-time error it is where the
   value is used, in a procedure and in a typed line alike. */
m = { 1, 2, 3 };

proc column();
    retp(m);
endp;

proc (0) = row_out();
    call m[5];
endp;

proc (0) = both_out();
    call m[1, 5];
endp;

proc (0) = result_out();
    call column()[7];
endp;

proc (0) = in_range();
    call m[2];
    call m[1, 1];
    call column()[3];
    print "in range";
endp;

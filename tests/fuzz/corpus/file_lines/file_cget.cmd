ECHO OFF
CPUT "Your name? "
CGET !1
CPUT "A count in hexadecimal? "
CGET @1
CPUT "Hello ", !1, ", the count is ", @1, "\n"

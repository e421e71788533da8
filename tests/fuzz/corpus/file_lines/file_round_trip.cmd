ECHO OFF
REM Write two string variables and a text through slot 1.
LET !1 = "first line"
LET @1 = 1234H
LET !2 = @1 + 1
LET !3 = "a text with ""quotes"" and, commas"
OPEN #1 out.txt w
PUT #1 !1
PUT #1 !2
PUT #1 !3
CLOSE #1
REM Read the file back through slot 2 until EOF fails.
OPEN #2 out.txt r
LET @2 = 0
GET #2 !4
EOF #2
WHILE #STS == 0
LET @2 = @2 + 1
CPUT "line ", @2, ": [", !4, "]\n"
GET #2 !4
EOF #2
ENDW
CLOSE #2
CPUT "lines read: ", @2, "\n"

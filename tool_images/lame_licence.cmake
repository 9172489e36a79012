# Writes the LAME-LICENSE.txt that goes beside v3vid.exe: the notice that names
# LAME's source, then LAME's licence, with CR LF line ends for Notepad.
#   cmake -DNOTICE=<file> -DLICENCE=<file> -DOUTPUT=<file> -P lame_licence.cmake
file(READ "${NOTICE}" notice)
file(READ "${LICENCE}" licence)
string(REPLACE "\n" "\r\n" text "${notice}${licence}")
file(WRITE "${OUTPUT}" "${text}")

# Writes OUTPUT, a source file holding the local date and time of this build.
string(TIMESTAMP now "%Y-%m-%dT%H:%M:%S")
file(WRITE ${OUTPUT} "// Generated at build time.\nextern const char kBuildDateTime[] = \"${now}\";\n")

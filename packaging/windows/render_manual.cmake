# cmake -DMANDOC=... -DPAGE=man/vxi.1 -DOUTPUT=vxi.1.html -P render_manual.cmake:
# a manual page as an HTML page of its own (mandoc writes it to stdout).
execute_process(COMMAND ${MANDOC} -T html -O fragment ${PAGE} OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc could not render ${PAGE}")
endif()
get_filename_component(name ${PAGE} NAME)
file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"en\">
<head><meta charset=\"utf-8\"><title>${name}</title>
<style>body { max-width: 50em; margin: 2em auto; font-family: sans-serif; line-height: 1.4 }
pre, code, .Nm, .Fl, .Ar { font-family: monospace }</style></head>
<body>
${body}</body>
</html>
")

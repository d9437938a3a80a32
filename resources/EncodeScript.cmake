# Writes one SQL script in its on-disk form: the Base64 text of its UTF-8 bytes, 76 characters a line.
# cmake -D IN=<plain .sql> -D OUT=<encoded file> -P EncodeScript.cmake
get_filename_component(_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${_dir})
execute_process(COMMAND base64 -w 76 ${IN} OUTPUT_FILE ${OUT}.part RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "base64 failed on ${IN}")
endif()
file(RENAME ${OUT}.part ${OUT})

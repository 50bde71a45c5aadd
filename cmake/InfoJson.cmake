# Writes the bundle information document. With an empty URL it holds no TidewickURL entry,
# so the program falls back to its built-in default service.
function(tidewick_write_info_json path url)
  if(url STREQUAL "")
    set(content "{}\n")
  else()
    string(REPLACE "\\" "\\\\" escaped "${url}")
    string(REPLACE "\"" "\\\"" escaped "${escaped}")
    set(content "{\n  \"TidewickURL\": \"${escaped}\"\n}\n")
  endif()
  file(CONFIGURE OUTPUT "${path}" CONTENT "${content}" @ONLY)
endfunction()

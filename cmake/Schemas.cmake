# The program looks schemas up in one folder by file name ("evtTomadorServicos-v1_04_00.xsd").
# The official package keeps one folder per layout version (and comunicacao/ for batch and
# answer schemas) beside the clone; link every file into one flat folder of the build tree.
set(TAVO_SCHEMAS_DIR "${CMAKE_BINARY_DIR}/schemas")
set(_official "${TAVO_SHARED_DIR}/reinf/schemas")
if(EXISTS "${_official}")
  file(MAKE_DIRECTORY "${TAVO_SCHEMAS_DIR}")
  file(GLOB _xsds "${_official}/v*/*.xsd" "${_official}/comunicacao/v*/*.xsd"
       "${_official}/comunicacao-assincrona/*.xsd")
  # The published R-9005 (evtRet) and R-9015 (evtRetCons) answer schemas of layout 2.1.2 do not
  # compile: nrRecArqBase carries an empty minLength facet. The flat folder holds a mended copy of
  # each (the empty facet removed, nothing else changed) in place of a link.
  set(_mended "evtRet-v2_01_02.xsd" "evtRetCons-v2_01_02.xsd")
  foreach(_xsd IN LISTS _xsds)
    get_filename_component(_name "${_xsd}" NAME)
    if(_name IN_LIST _mended)
      file(READ "${_xsd}" _text)
      string(REPLACE "<xs:minLength value=\"\"/>" "" _text "${_text}")
      file(REMOVE "${TAVO_SCHEMAS_DIR}/${_name}")
      file(WRITE "${TAVO_SCHEMAS_DIR}/${_name}" "${_text}")
    elseif(NOT EXISTS "${TAVO_SCHEMAS_DIR}/${_name}")
      file(CREATE_LINK "${_xsd}" "${TAVO_SCHEMAS_DIR}/${_name}" SYMBOLIC)
    endif()
  endforeach()
  # R-2055 is looked up by its schema base name "evtAquisicaoProdRural", but the 1.05.00 package
  # publishes it only under its namespace name "evt2055AquisicaoProdRural": give every such file the
  # base-name alias where the package has none.
  file(GLOB _r2055 "${_official}/v*/evt2055AquisicaoProdRural-v*.xsd")
  foreach(_xsd IN LISTS _r2055)
    get_filename_component(_name "${_xsd}" NAME)
    string(REPLACE "evt2055AquisicaoProdRural" "evtAquisicaoProdRural" _alias "${_name}")
    if(NOT EXISTS "${TAVO_SCHEMAS_DIR}/${_alias}")
      file(CREATE_LINK "${_xsd}" "${TAVO_SCHEMAS_DIR}/${_alias}" SYMBOLIC)
    endif()
  endforeach()
else()
  message(WARNING "Official schemas not found at ${_official}; schema tests will fail saying so")
endif()

#pragma once

// The worked example of the exchange file, as the export writes it: the diesel
// fuel type with one grade, two components and one ratio between them.
inline constexpr char dieselXml[] =
    "<USER><Theme><Name>Дизельное топливо</Name><Comment>Летнее</Comment>"
    "<GostTheme>true</GostTheme><Mix><Name>ДТ-Л</Name><Comment/>"
    "<Component><MinConc>1,5</MinConc><MaxConc>3,2</MaxConc><Name>C10</Name>"
    "<GostName>н-Декан</GostName><Enabled>false</Enabled><IsGroup>false</IsGroup></Component>"
    "<Component><MinConc>2</MinConc><MaxConc>4</MaxConc><Name>C11</Name>"
    "<GostName>н-Ундекан</GostName><Enabled>false</Enabled><IsGroup>false</IsGroup></Component>"
    "<Divide><MinConc>0,4</MinConc><MaxConc>1,1</MaxConc><Name1>C10</Name1><Name2>C11</Name2>"
    "<Enabled>false</Enabled><IsGroup1>false</IsGroup1><IsGroup2>false</IsGroup2></Divide>"
    "</Mix></Theme></USER>";

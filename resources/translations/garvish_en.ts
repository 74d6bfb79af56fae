<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Garvish</name>
    <message>
        <source>import conflict prompt</source>
        <translation>A mapping with this name is already in the list.</translation>
    </message>
    <message>
        <source>import conflict in %@</source>
        <translation>Merge the imported bindings into “%@”, or add the imported mapping as a new one?</translation>
    </message>
    <message>
        <source>import and merge</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>cancel import</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>import new mapping</source>
        <translation>Add as New</translation>
    </message>
    <message>
        <source>invalid mapping file</source>
        <translation>The file is not a valid mapping file.</translation>
    </message>
</context>
<context>
    <name>garvish::GXMappingMenuController</name>
    <message>
        <source>mapping overflow %1</source>
        <translation>%1 More Mappings...</translation>
    </message>
</context>
</TS>

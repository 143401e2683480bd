package com.google.gson;

public class JsonObject {
    public boolean has(String member) {
        return false;
    }

    public JsonObject getAsJsonObject(String member) {
        return this;
    }

    public void addProperty(String property, String value) {}

    public void addProperty(String property, Number value) {}
}

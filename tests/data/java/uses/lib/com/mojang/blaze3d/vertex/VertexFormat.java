package com.mojang.blaze3d.vertex;

public class VertexFormat {
    public static Builder builder() {
        return new Builder();
    }

    public static class Builder {
        public Builder add(String name, Object element) {
            return this;
        }

        public VertexFormat build() {
            return new VertexFormat();
        }
    }
}

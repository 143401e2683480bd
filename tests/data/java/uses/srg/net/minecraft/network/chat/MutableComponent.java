package net.minecraft.network.chat;

public class MutableComponent implements Component {
    // append(String)
    public MutableComponent m_130946_(String text) {
        return this;
    }
}

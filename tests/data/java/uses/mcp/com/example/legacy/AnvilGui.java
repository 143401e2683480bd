package com.example.legacy;

import net.minecraft.client.gui.GuiScreen;
import net.minecraft.client.resources.I18n;

// A 1.12 screen: drawCenteredString is inherited, so the call names this class as its owner.
public class AnvilGui extends GuiScreen {
    private String hint = "Place a damaged tool"/*界面*/;
    private int cost;

    @Override
    public void func_73863_a(int mouseX, int mouseY, float partialTicks) {
        this.func_73732_a(this.field_146289_q, "Anvil Repair"/*界面*/, 100, 10, 0xFFFFFF);
        this.field_146289_q.func_78276_b(hint, 10, 20, 0x404040);
        this.field_146289_q.func_78276_b("Cost: "/*界面*/ + cost + " levels"/*界面*/, 10, 30, 0x404040);
        this.field_146289_q.func_78276_b(I18n.func_135052_a("gui.anvil_legacy.cost"/*键名*/, cost), 10, 40, 0x404040);
        int width = this.field_146289_q.func_78256_a("Hammer"/*界面*/);
        this.field_146289_q.func_78276_b(cost > 30 ? "Too expensive!"/*界面*/ : "Affordable"/*界面*/, width, 50, 0x404040);
    }
}
